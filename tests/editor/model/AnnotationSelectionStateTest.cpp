#include "editor/model/AnnotationSelectionState.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

const QUuid a = QUuid::createUuid();
const QUuid b = QUuid::createUuid();

} // namespace

TEST(AnnotationSelectionStateTest, EqualityByCaseIdAndMode)
{
    using S = AnnotationSelectionState;
    EXPECT_EQ(S::none(), S::none());
    EXPECT_EQ(S {}, S::none());
    EXPECT_NE(S::none(), S::effect(a));
    EXPECT_EQ(S::effect(a), S::effect(a));
    EXPECT_NE(S::effect(a), S::effect(b));
    EXPECT_NE(S::arrow(a), S::shape(a));
    EXPECT_NE(S::line(a), S::counter(a));
    EXPECT_NE(S::arrow(a), S::arrow(a, ArrowInteractionMode::moving(a, {1, 2})));
    EXPECT_EQ(
        S::arrow(a, ArrowInteractionMode::moving(a, {1, 2})), S::arrow(a, ArrowInteractionMode::moving(a, {1, 2})));
    EXPECT_NE(
        S::arrow(a, ArrowInteractionMode::moving(a, {1, 2})), S::arrow(a, ArrowInteractionMode::moving(a, {1, 3})));
    EXPECT_NE(S::arrow(a, ArrowInteractionMode::draggingHandle(a, ArrowHandlePosition::start, {1, 2})),
        S::arrow(a, ArrowInteractionMode::draggingHandle(a, ArrowHandlePosition::end, {1, 2})));
    EXPECT_NE(S::text(a, TextInteractionMode::idle()), S::text(a, TextInteractionMode::selected()));
    EXPECT_NE(S::text(a), S::text(b));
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

    const struct {
        const char *name;
        S before;
        S after;
    } cases[] = {
        {"arrow moving", S::arrow(a, ArrowInteractionMode::moving(a, {1, 1})),
            S::arrow(a, ArrowInteractionMode::idle())},
        {"shape resizing",
            S::shape(a, ShapeInteractionMode::resizingRect(a, HandlePosition::left, {1, 1}, shape.rect, shape)),
            S::shape(a, ShapeInteractionMode::idle())},
        {"counter moving", S::counter(a, CounterInteractionMode::moving(a, {1, 1}, counter)),
            S::counter(a, CounterInteractionMode::idle())},
        {"line resizing", S::line(a, LineInteractionMode::resizing(a, LineHandlePosition::end, line)),
            S::line(a, LineInteractionMode::idle())},
        {"text editing", S::text(a, TextInteractionMode::editing(QStringLiteral("before"))),
            S::text(a, TextInteractionMode::idle())},
        {"text moving", S::text(a, TextInteractionMode::moving({1, 1}, text)), S::text(a, TextInteractionMode::idle())},
        {"text resizing", S::text(a, TextInteractionMode::resizing(TextResizeHandle::right, {1, 1}, text, {})),
            S::text(a, TextInteractionMode::idle())},
        {"text selected", S::text(a, TextInteractionMode::selected()), S::text(a, TextInteractionMode::selected())},
        {"effect", S::effect(a), S::effect(a)},
        {"none", S::none(), S::none()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.before.withIdleInteraction(), c.after) << c.name;
        EXPECT_EQ(c.before.withIdleInteraction().withIdleInteraction(), c.after) << c.name;
        EXPECT_EQ(c.before.withIdleInteraction().selectedId(), c.before.selectedId()) << c.name;
    }
}

TEST(AnnotationSelectionStateTest, SelectedIdWhateverTheMode)
{
    using S = AnnotationSelectionState;
    EXPECT_EQ(S::none().selectedId(), std::nullopt);
    EXPECT_TRUE(S::none().isNone());
    EXPECT_EQ(S::effect(a).selectedId(), a);
    EXPECT_EQ(S::arrow(b, ArrowInteractionMode::moving(b, {})).selectedId(), b);
    EXPECT_FALSE(S::line(a).isNone());
}
