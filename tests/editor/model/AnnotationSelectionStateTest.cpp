/*
 * Checks the value that records which annotation is selected: its kind, its id and the interaction
 * under way on it. Equality must weigh all three. withIdleInteraction must end any drag or edit
 * but keep the selection. selectedId must give the id whatever the interaction, so the cases build
 * one selection of each kind.
 */
#include "editor/model/AnnotationSelectionState.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Random ids made once per run; the tests only need the two to differ.
const QUuid a = QUuid::createUuid();
const QUuid b = QUuid::createUuid();

} // namespace

TEST(AnnotationSelectionStateTest, EqualityByCaseIdAndMode)
{
    using S = AnnotationSelectionState;
    EXPECT_EQ(S::none(), S::none());
    EXPECT_EQ(S {}, S::none());
    EXPECT_NE(S::none(), S(EffectSelection {a}));
    EXPECT_EQ(S(EffectSelection {a}), S(EffectSelection {a}));
    EXPECT_NE(S(EffectSelection {a}), S(EffectSelection {b}));
    EXPECT_NE(S(ArrowSelection {a}), S(ShapeSelection {a}));
    EXPECT_NE(S(LineSelection {a}), S(CounterSelection {a}));
    // A selection built from the id alone differs from one in a moving interaction, so the mode
    // takes part in equality. So do the grab point and the dragged handle, as the next checks
    // show.
    EXPECT_NE(S(ArrowSelection {a}), S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 2})}));
    EXPECT_EQ(S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 2})}),
        S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 2})}));
    EXPECT_NE(S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 2})}),
        S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 3})}));
    EXPECT_NE(S(ArrowSelection {a, ArrowInteractionMode::draggingHandle(a, ArrowHandlePosition::start, {1, 2})}),
        S(ArrowSelection {a, ArrowInteractionMode::draggingHandle(a, ArrowHandlePosition::end, {1, 2})}));
    EXPECT_NE(S(TextSelection {a, TextInteractionMode::idle()}), S(TextSelection {a, TextInteractionMode::selected()}));
    EXPECT_NE(S(TextSelection {a}), S(TextSelection {b}));
}

TEST(AnnotationSelectionStateTest, WithIdleInteraction)
{
    using S = AnnotationSelectionState;
    ShapeAnnotation shape;
    shape.id = a;
    LineAnnotation line;
    line.id = a;
    CounterAnnotation counter;
    counter.id = a;
    TextAnnotation text;
    text.id = a;

    // Each case pairs a selection with what ending its interaction must give. Text differs from
    // the other kinds: a finished move leaves it selected rather than idle, and a selected text
    // stays selected, while editing and resizing fall back to idle. An effect carries no mode, and
    // none stays none.
    const struct {
        const char *name;
        S before;
        S after;
    } cases[] = {
        {"arrow moving", S(ArrowSelection {a, ArrowInteractionMode::moving(a, {1, 1})}),
            S(ArrowSelection {a, ArrowInteractionMode::idle()})},
        {"shape resizing",
            S(ShapeSelection {
                a, ShapeInteractionMode::resizingRect(a, HandlePosition::left, {1, 1}, shape.rect, shape)}),
            S(ShapeSelection {a, ShapeInteractionMode::idle()})},
        {"counter moving", S(CounterSelection {a, CounterInteractionMode::moving(a, {1, 1}, counter)}),
            S(CounterSelection {a, CounterInteractionMode::idle()})},
        {"line resizing", S(LineSelection {a, LineInteractionMode::resizing(a, LineHandlePosition::end, line)}),
            S(LineSelection {a, LineInteractionMode::idle()})},
        {"text editing", S(TextSelection {a, TextInteractionMode::editing(QStringLiteral("before"))}),
            S(TextSelection {a, TextInteractionMode::idle()})},
        {"text moving", S(TextSelection {a, TextInteractionMode::moving({1, 1}, text)}),
            S(TextSelection {a, TextInteractionMode::selected()})},
        {"text resizing",
            S(TextSelection {a, TextInteractionMode::resizing(TextResizeHandle::right, {1, 1}, text, {})}),
            S(TextSelection {a, TextInteractionMode::idle()})},
        {"text selected", S(TextSelection {a, TextInteractionMode::selected()}),
            S(TextSelection {a, TextInteractionMode::selected()})},
        {"effect", S(EffectSelection {a}), S(EffectSelection {a})},
        {"none", S::none(), S::none()},
    };
    // Resetting twice must equal resetting once, and the reset must never change which annotation
    // is selected.
    for (const auto &c : cases) {
        EXPECT_EQ(c.before.withIdleInteraction(), c.after) << c.name;
        EXPECT_EQ(c.before.withIdleInteraction().withIdleInteraction(), c.after) << c.name;
        EXPECT_EQ(c.before.withIdleInteraction().selectedId(), c.before.selectedId()) << c.name;
    }
}

TEST(AnnotationSelectionStateTest, SelectedIdWhateverTheMode)
{
    using S = AnnotationSelectionState;
    // With nothing selected there is no id, and isNone is true only for this case among those
    // checked.
    EXPECT_EQ(S::none().selectedId(), std::nullopt);
    EXPECT_TRUE(S::none().isNone());
    EXPECT_EQ(S(EffectSelection {a}).selectedId(), a);
    EXPECT_EQ(S(ArrowSelection {b, ArrowInteractionMode::moving(b, {})}).selectedId(), b);
    EXPECT_FALSE(S(LineSelection {a}).isNone());
}
