/*
 * Drives the editor through the Editor fixture's press, drag and release calls and checks the
 * document, the undo step count, the selection and the tool state that result. The creation tests
 * pick a tool and expect a preview while dragging, then exactly one committed annotation and one
 * undo step at the release. The drag tests select an annotation, move or reshape it by body or
 * handle, and expect one step that undo takes back whole. Other tests cover Escape during a press,
 * undo asked mid-drag, snapping, Shift, Alt and Ctrl, and the press distance before a text moves.
 * The last test calls resizeTextBox directly, without the view model.
 */
#include "EditorFixture.h"
#include "support/TestSupport.h"
#include "editor/interaction/TextBoxResizing.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace framelark;
using namespace framelark::EditorActions;
using framelark::test::arrow;
using framelark::test::document;
using framelark::test::Editor;
using framelark::test::rectangle;

namespace {

// A line from `from` to `to` drawn 3 points wide; every other style field keeps its default.
LineAnnotation line(Point from, Point to)
{
    LineAnnotation l;
    l.startPoint = from;
    l.endPoint = to;
    l.style.lineWidth = 3;
    return l;
}

// A counter showing `number` at `at`, with a size of 40 so a press at its position lands on it.
CounterAnnotation counter(Point at, qint64 number)
{
    CounterAnnotation c;
    c.position = at;
    c.number = number;
    c.style.size = 40;
    return c;
}

// A box of 100 x 40 at `at`.
TextAnnotation text(Point at, const QString &content)
{
    // Fixing userWidth and userHeight gives the box a known extent, so presses can be aimed inside
    // it or on its edges. A text at (220, 130) covers x 220 to 320 and y 130 to 170.
    TextAnnotation t;
    t.position = at;
    t.text = content;
    t.userWidth = 100;
    t.userHeight = 40;
    return t;
}

EffectAnnotation effect(const Rect &rect, EffectType type = EffectType::highlight)
{
    EffectAnnotation e;
    e.rect = rect;
    e.effectType = type;
    return e;
}

// One annotation of each kind a press takes hold of, apart from one
// another.
struct OneOfEach {
    // The fields start empty; oneOfEach fills them with positions that never overlap.
    ArrowAnnotation arrow;
    ShapeAnnotation shape;
    LineAnnotation line;
    CounterAnnotation counter;
    TextAnnotation text;

    // Adds each kind through its own store call. Callers read the step count after addTo, so no
    // test depends on whether these calls record undo steps.
    void addTo(EditorStateManager &store) const
    {
        // Each kind is given a one-element list holding that field.
        store.updateArrows({arrow});
        store.updateShapes({shape});
        store.updateLines({line});
        store.updateCounters({counter});
        store.updateTexts({text});
    }
};

// The bounds are fixed so tests can aim at them: the arrow runs along y = 200 from x 50 to 250,
// the rectangle covers 100..200 by 50..100, and the line runs along y = 250 from x 50 to 150. The
// counter sits at (330, 100) and the text box covers 220..320 by 130..170.
OneOfEach oneOfEach()
{
    // Aggregate initialisation follows the field order: arrow, shape, line, counter, text.
    return {arrow({50, 200}, {250, 200}), rectangle({100, 50, 100, 50}), line({50, 250}, {150, 250}),
        counter({330, 100}, 1), text({220, 130}, QStringLiteral("note"))};
}

// Finds by a linear scan. A missing id records a non-fatal failure and returns a
// default-constructed annotation, so the caller's comparison also fails and the test carries on
// instead of crashing.
template<typename Annotation> Annotation byId(const QList<Annotation> &list, const QUuid &id)
{
    // Returns the first match; ids are expected to be unique within a list.
    for (const Annotation &a : list) {
        if (a.id == id)
            return a;
    }
    // The id goes into the failure message, so a lookup that misses can be traced to its
    // annotation.
    ADD_FAILURE() << "no annotation " << id.toString().toStdString();
    return {};
}

} // namespace

// Creation

TEST(EditorCreationGestureTest, EachToolPreviewsWhileDraggingAndAddsOneAnnotationAtTheRelease)
{
    // Each case pairs a tool with a probe for its live preview and a check of what the release
    // committed.
    const struct {
        ToolType tool;
        std::function<bool(const EditorViewModel &)> previewShown;
        std::function<void(const EditorState &)> check;
    } cases[] = {
        {ToolType::arrow,
            [](const EditorViewModel &vm) {
                // Arrow, shape and line previews live in the view state's tool state. The
                // highlight case further down reads its preview from the annotation manager
                // instead.
                return vm.viewState().toolState.held(&ArrowToolState::previewArrow).has_value();
            },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<ArrowAnnotation>().size(), 1);
                // The start is the press point and the end the last drag point; the drag through
                // (60, 40) leaves no trace.
                EXPECT_EQ(doc.list<ArrowAnnotation>().first().startPoint, (Point {20, 20}));
                EXPECT_EQ(doc.list<ArrowAnnotation>().first().endPoint, (Point {120, 80}));
            }},
        {ToolType::rectangle,
            [](const EditorViewModel &vm) {
                return vm.viewState().toolState.held(&ShapeToolState::previewShape).has_value();
            },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<ShapeAnnotation>().size(), 1);
                // From a press at (20, 20) to a last drag at (120, 80), the rectangle is 100 wide
                // and 60 high.
                EXPECT_EQ(doc.list<ShapeAnnotation>().first().rect, (Rect {20, 20, 100, 60}));
                EXPECT_EQ(doc.list<ShapeAnnotation>().first().shapeType, ShapeType::rectangle);
            }},
        {ToolType::ellipse,
            [](const EditorViewModel &vm) {
                // Rectangle and ellipse share the shape tool state and differ only in the
                // committed shapeType.
                return vm.viewState().toolState.held(&ShapeToolState::previewShape).has_value();
            },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<ShapeAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<ShapeAnnotation>().first().shapeType, ShapeType::ellipse);
            }},
        {ToolType::line,
            [](const EditorViewModel &vm) {
                return vm.viewState().toolState.held(&LineToolState::previewLine).has_value();
            },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<LineAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<LineAnnotation>().first().startPoint, (Point {20, 20}));
                EXPECT_EQ(doc.list<LineAnnotation>().first().endPoint, (Point {120, 80}));
            }},
        {ToolType::highlight,
            [](const EditorViewModel &vm) { return vm.annotationManager().previewEffect().has_value(); },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<EffectAnnotation>().size(), 1);
                // Regions take the same press-to-last-point rectangle as shapes.
                EXPECT_EQ(doc.list<EffectAnnotation>().first().rect, (Rect {20, 20, 100, 60}));
            }},
    };
    // A fresh Editor for each case, so no tool state or undo step carries between tools.
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        Editor editor;
        editor.useTool(c.tool);
        // Copied before the press, so the undo at the end can be compared with the document as it
        // was before drawing.
        const EditorState original = editor.doc();
        editor.press({20, 20});
        // Two drags show that the preview follows the pointer and only the final point is
        // committed.
        editor.drag({60, 40});
        editor.drag({120, 80});
        EXPECT_TRUE(c.previewShown(editor.vm()));
        // Drawing touches only the preview.
        EXPECT_EQ(editor.steps(), 0);

        // The release is where the annotation enters the document.
        editor.release();
        c.check(editor.doc());
        // However many drags came before, the commit is a single undo step.
        EXPECT_EQ(editor.steps(), 1);
        EXPECT_FALSE(c.previewShown(editor.vm()));
        // The store is no longer inside a drag once the release has committed.
        EXPECT_FALSE(editor.store.isInteractiveDrag());
        // What was made is not selected, and the tool stays for the next one.
        EXPECT_EQ(editor.selection(), AnnotationSelectionState::none());
        // The tool does not fall back to select after drawing.
        EXPECT_EQ(editor.view().currentTool(), c.tool);

        // One undo must restore the document exactly as it was before the press.
        editor.store.undo();
        EXPECT_EQ(editor.doc(), original) << "one step takes it back";
    }
}

TEST(EditorCreationGestureTest, ANewAnnotationTakesWhatThePaletteShowsAtThePress)
{
    // Kept in a local and captured by reference so each check compares against the color that was
    // chosen.
    const Color blue = Color::systemBlue();
    const struct {
        const char *name;
        ToolType tool;
        std::function<void(AnnotationStyleManager &)> choose;
        std::function<void(const EditorState &)> check;
    } cases[] = {
        {"thin blue arrow", ToolType::arrow,
            [&](AnnotationStyleManager &p) {
                p.setArrowColor(blue);
                p.setArrowLineWidth(5);
            },
            [&](const EditorState &doc) {
                ASSERT_EQ(doc.list<ArrowAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<ArrowAnnotation>()[0].style.color, blue);
                EXPECT_EQ(doc.list<ArrowAnnotation>()[0].style.lineWidth, 5);
                // The head was never set in this case; at width 5 an arrow gets a head of 20.
                EXPECT_EQ(doc.list<ArrowAnnotation>()[0].style.headSize, 20);
                EXPECT_EQ(doc.list<ArrowAnnotation>()[0].variant, ArrowVariant::standard);
            }},
        {"double arrow", ToolType::arrow,
            [](AnnotationStyleManager &p) { p.setArrowVariant(ArrowVariant::doubleHeaded); },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<ArrowAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<ArrowAnnotation>()[0].variant, ArrowVariant::doubleHeaded);
            }},
        {"green fat rectangle", ToolType::rectangle,
            [](AnnotationStyleManager &p) { p.setShapeStyle(Color::systemGreen(), 8, 1); },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<ShapeAnnotation>().size(), 1);
                // The whole shape style is compared, so a field the palette failed to pass on
                // would show here.
                EXPECT_EQ(doc.list<ShapeAnnotation>()[0].style, (ShapeStyleProperties {Color::systemGreen(), 8, 1}));
            }},
        {"thin blue ellipse", ToolType::ellipse, [&](AnnotationStyleManager &p) { p.setShapeStyle(blue, 2, 1); },
            [&](const EditorState &doc) {
                ASSERT_EQ(doc.list<ShapeAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<ShapeAnnotation>()[0].shapeType, ShapeType::ellipse);
                EXPECT_EQ(doc.list<ShapeAnnotation>()[0].style, (ShapeStyleProperties {blue, 2, 1}));
            }},
        {"purple line", ToolType::line, [](AnnotationStyleManager &p) { p.setShapeStyle(Color::systemPurple(), 5, 1); },
            [](const EditorState &doc) {
                ASSERT_EQ(doc.list<LineAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<LineAnnotation>()[0].style, (ShapeStyleProperties {Color::systemPurple(), 5, 1}));
            }},
        {"large roman blue counter", ToolType::counter,
            [&](AnnotationStyleManager &p) {
                p.setCounterFormat(CounterFormat::roman);
                p.setCounterColor(blue);
                p.setCounterSize(60);
            },
            [&](const EditorState &doc) {
                ASSERT_EQ(doc.list<CounterAnnotation>().size(), 1);
                EXPECT_EQ(doc.list<CounterAnnotation>()[0].format, CounterFormat::roman);
                EXPECT_EQ(doc.list<CounterAnnotation>()[0].style.color, blue);
                EXPECT_EQ(doc.list<CounterAnnotation>()[0].style.size, 60);
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        editor.useTool(c.tool);
        c.choose(editor.palette());
        // Snapshot of the active style before the gesture, to show the gesture leaves the palette
        // as the user set it.
        const AnnotationStyle shown = editor.palette().activeStyle();
        // Press at (20, 20), one drag to (120, 80), release: long enough for every tool to commit.
        editor.gesture({20, 20}, {{120, 80}});
        c.check(editor.doc());
        // The palette still shows what the user chose (a counter placed is
        // selected, and shows the same).
        EXPECT_EQ(editor.palette().activeStyle(), shown);
        // Only the counter case chose roman; every other case expects the palette's format still
        // at arabic.
        EXPECT_EQ(editor.palette().counterFormat(), c.tool == ToolType::counter ? CounterFormat::roman : CounterFormat::arabic);
    }
}

TEST(EditorCreationGestureTest, ACommittedArrowKeepsThePalettesWidthAndHead)
{
    // The palette's four widths and the heads that come with them.
    const struct {
        // The palette settings and the style expected on the committed arrow.
        ArrowVariant variant;
        double lineWidth;
        double committedWidth;
        double committedHead;
    } cases[] = {
        {ArrowVariant::standard, 5, 5, 20},
        {ArrowVariant::standard, 10, 10, 40},
        {ArrowVariant::standard, 15, 15, 60},
        {ArrowVariant::standard, 20, 20, 80},
        {ArrowVariant::doubleHeaded, 20, 20, 80},
        // Fancy arrows are drawn larger than the palette says.
        {ArrowVariant::fancy, 20, 30, 104},
    };
    // The trace prints the width only; the fancy and double-headed cases share width 20 with a
    // standard case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lineWidth);
        Editor editor;
        editor.useTool(ToolType::arrow);
        editor.palette().setArrowColor(Color::systemBlue());
        editor.palette().setArrowLineWidth(c.lineWidth);
        editor.palette().setArrowVariant(c.variant);
        editor.gesture({10, 10}, {{200, 120}});
        ASSERT_EQ(editor.doc().list<ArrowAnnotation>().size(), 1);
        const ArrowAnnotation &made = editor.doc().list<ArrowAnnotation>()[0];
        EXPECT_EQ(made.variant, c.variant);
        EXPECT_EQ(made.style.lineWidth, c.committedWidth);
        // The head may come from floating-point arithmetic, so it is compared with a tolerance.
        EXPECT_DOUBLE_EQ(made.style.headSize, c.committedHead);
        EXPECT_EQ(made.style.color, Color::systemBlue());
    }
}

TEST(EditorCreationGestureTest, AnArrowTakesThePalettesVariantAfterAnotherArrowWasSelected)
{
    // The arrow tool stays active for the clicks as well as the draw.
    Editor editor;
    ArrowAnnotation curved = arrow({50, 250}, {250, 250});
    // withVariant returns a changed copy, so the result is assigned back.
    curved = curved.withVariant(ArrowVariant::curved);
    editor.store.updateArrows({curved});
    editor.useTool(ToolType::arrow);
    editor.palette().setArrowVariant(ArrowVariant::doubleHeaded);
    // Selecting the curved arrow shows its variant, and the palette keeps
    // showing it once the arrow is let go.
    editor.click(curved.endPoint);
    // A click on empty canvas, far from the arrow, lets the selection go.
    editor.click({380, 20});
    // ASSERT, since the rest of the test depends on the palette now showing curved.
    ASSERT_EQ(editor.palette().arrowVariant(), ArrowVariant::curved);
    editor.gesture({20, 20}, {{150, 90}});
    ASSERT_EQ(editor.doc().list<ArrowAnnotation>().size(), 2);
    // The existing arrow is unchanged by the selection round-trip; the new one is appended after
    // it.
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>()[0], curved);
    // The new arrow takes the variant the palette shows now, not the one set explicitly before.
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>()[1].variant, ArrowVariant::curved);
}

TEST(EditorCreationGestureTest, ALineShorterThanFivePointsIsDroppedAndOneOfFiveKept)
{
    // The boundary sits at a length of 5: 4.9 is dropped and 5.0 kept.
    const struct {
        double length;
        bool kept;
    } cases[] = {{4.9, false}, {5.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        Editor editor;
        const LineAnnotation existing = line({10, 10}, {10, 200});
        // A line already present shows that a dropped gesture leaves the existing list alone.
        editor.store.updateLines({existing});
        editor.useTool(ToolType::line);
        // Counted after the setup, so only the gesture's own step is measured.
        const qsizetype steps = editor.steps();
        // A horizontal drag whose length is exactly the case's length.
        editor.gesture({100, 100}, {{100 + c.length, 100}});
        // Kept or dropped, the preview is cleared by the release.
        EXPECT_FALSE(editor.vm().viewState().toolState.held(&LineToolState::previewLine));
        const auto *tool = editor.view().toolState.as<LineToolState>();
        ASSERT_TRUE(tool);
        // The tool forgets where the press began either way.
        EXPECT_FALSE(tool->dragStartPoint);
        if (c.kept) {
            ASSERT_EQ(editor.doc().list<LineAnnotation>().size(), 2);
            EXPECT_EQ(editor.doc().list<LineAnnotation>().first(), existing);
            // 100 + 5.0 puts the end at x = 105.
            EXPECT_EQ(editor.doc().list<LineAnnotation>().last().endPoint, (Point {105, 100}));
            EXPECT_EQ(editor.steps(), steps + 1);
        } else {
            // A dropped line adds no step, so undo is not left with an empty entry.
            EXPECT_EQ(editor.doc().list<LineAnnotation>(), QList<LineAnnotation> {existing});
            EXPECT_EQ(editor.steps(), steps);
        }
    }
}

TEST(EditorCreationGestureTest, ARejectedArrowLeavesNothingBehind)
{
    Editor editor;
    editor.useTool(ToolType::arrow);
    const AnnotationSelectionState before = editor.selection();
    // A drag of 2 by 1 points, about 2.24 long, which the arrow tool rejects.
    editor.gesture({20, 20}, {{22, 21}});
    EXPECT_TRUE(editor.doc().list<ArrowAnnotation>().isEmpty());
    EXPECT_EQ(editor.steps(), 0);
    const auto *tool = editor.view().toolState.as<ArrowToolState>();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->previewArrow);
    EXPECT_FALSE(tool->dragStartPoint);
    // A rejected draw leaves the selection as it was before the press.
    EXPECT_EQ(editor.selection(), before);
}

TEST(EditorCreationGestureTest, WithTheSelectOrCounterToolADragOnNothingChangesNothing)
{
    // Neither tool draws by dragging, so a drag over empty canvas must have no effect.
    for (ToolType tool : {ToolType::select, ToolType::counter}) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        Editor editor;
        editor.useTool(tool);
        // The press comes before the snapshots, so only what the drags do is measured.
        editor.press({50, 50});
        const EditorState doc = editor.doc();
        const EditorViewState view = editor.view();
        // Counts view-model UI state signals; zero proves the drags emitted no update, not just
        // that the end state matched.
        QSignalSpy changes(&editor.vm(), &EditorViewModel::uiStateChanged);
        editor.drag({120, 90});
        editor.drag({200, 150});
        EXPECT_EQ(editor.doc(), doc);
        EXPECT_EQ(editor.view(), view);
        EXPECT_EQ(changes.count(), 0);
        // Released so the press does not stay open when the Editor is destroyed.
        editor.release();
    }
}

TEST(EditorCreationGestureTest, EffectToolsGetTheModifiersOfTheDrag)
{
    // The region is 100 by 50 at (50, 50), and its bottom-right handle is dragged from (150, 100)
    // to (250, 250).
    const struct {
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    } cases[] = {
        {{}, {50, 50, 200, 200}},
        // Shift keeps the region's 2:1.
        {Qt::ShiftModifier, {50, 50, 200, 100}},
    };
    for (const auto &c : cases) {
        Editor editor;
        // The region's id is fixed here so the selection can be checked against it.
        const EffectAnnotation region = effect({50, 50, 100, 50});
        editor.store.updateEffects({region});
        editor.useTool(ToolType::highlight);
        // A click inside the region selects it while the highlight tool stays active.
        editor.click({100, 75});
        ASSERT_EQ(editor.vm().annotationManager().selectedEffectId(), region.id);
        const qsizetype steps = editor.steps();
        // The modifiers reach the press and every drag; the middle point does not affect the
        // result.
        editor.gesture({150, 100}, {{200, 180}, {250, 250}}, c.modifiers);
        EXPECT_EQ(editor.doc().list<EffectAnnotation>().first().rect, c.expected);
        EXPECT_EQ(editor.steps(), steps + 1);
        // The resize ends with the release, as a single step.
        EXPECT_FALSE(editor.store.isInteractiveDrag());
    }
}

TEST(EditorCreationGestureTest, ATextToolGestureOpensOneTextAndItsEditIsOneStep)
{
    Editor editor;
    editor.useTool(ToolType::text);
    // The drag to (150, 160) is ignored for sizing; the text is placed at the press point.
    editor.gesture({50, 60}, {{150, 160}});
    ASSERT_EQ(editor.doc().list<TextAnnotation>().size(), 1);
    const TextAnnotation made = editor.doc().list<TextAnnotation>().first();
    // The drag does not stretch a new text; the release leaves it open.
    EXPECT_EQ(made.position, (Point {50, 60}));
    // The new text opens for editing at once, with empty content in the editing mode.
    EXPECT_EQ(editor.selection(), (TextSelection {made.id, TextInteractionMode::editing({})}));
    // Creation is not yet a step; it waits for the edit to be committed.
    EXPECT_EQ(editor.steps(), 0);

    // What the window writes while the user types (the measured size, the
    // text itself) joins the edit's step.
    for (double width : {110.0, 120.0, 130.0})
        editor.store.updateTexts({with(made, &TextAnnotation::size, std::optional<Size>(Size {width, 40}))});
    // Built from the current stored text, so the size written above is kept along with the new
    // content.
    editor.store.updateTexts(
        {with(editor.doc().list<TextAnnotation>().first(), &TextAnnotation::text, QStringLiteral("typed"))});
    // Commit closes the edit; the content typed survives it.
    editor.vm().dispatch(TextCommitEdit {made.id});
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first().text, QStringLiteral("typed"));
    // Creation, size writes and typing make up a single step.
    EXPECT_EQ(editor.steps(), 1);
    EXPECT_FALSE(editor.store.isInteractiveDrag());
    // A single undo removes the text outright, which shows its creation belonged to the same step.
    editor.store.undo();
    EXPECT_TRUE(editor.doc().list<TextAnnotation>().isEmpty());
}

// Moving and reshaping what is selected

TEST(EditorDragGestureTest, EachKindMovesAndReshapesByBodyAndHandleAsOneStep)
{
    // The same fixed layout is added afresh for every case.
    const OneOfEach each = oneOfEach();
    // Structured bindings give the lambdas short names for the originals they compare against.
    const auto &[theArrow, theShape, theLine, theCounter, theText] = each;

    // selectFirst, when set, is clicked before the gesture so that handles are available to the
    // press.
    const struct {
        const char *name;
        std::optional<Point> selectFirst;
        Point press;
        QList<Point> through;
        std::function<void(const EditorState &)> check;
    } cases[] = {
        {"arrow by its body", {}, {150, 200}, {{160, 210}, {170, 230}},
            [&](const EditorState &doc) {
                // Unselected, a press on the body moves the whole arrow: from (150, 200) to (170,
                // 230) is 20 by 30.
                EXPECT_EQ(byId(doc.list<ArrowAnnotation>(), theArrow.id), theArrow.translated(20, 30));
            }},
        {"arrow by its start", Point {150, 200}, {50, 200}, {{40, 190}, {30, 180}},
            [&](const EditorState &doc) {
                const ArrowAnnotation a = byId(doc.list<ArrowAnnotation>(), theArrow.id);
                EXPECT_EQ(a.startPoint, (Point {30, 180}));
                EXPECT_EQ(a.endPoint, theArrow.endPoint);
            }},
        {"arrow by its end", Point {150, 200}, {250, 200}, {{280, 260}},
            [&](const EditorState &doc) {
                const ArrowAnnotation a = byId(doc.list<ArrowAnnotation>(), theArrow.id);
                EXPECT_EQ(a.startPoint, theArrow.startPoint);
                EXPECT_EQ(a.endPoint, (Point {280, 260}));
            }},
        {"arrow by its midpoint", Point {150, 200}, {150, 200}, {{150, 180}, {150, 160}},
            [&](const EditorState &doc) {
                // Once the arrow is selected, the same point is its midpoint handle, and dragging
                // it bends the arrow through (150, 160) rather than moving it.
                EXPECT_EQ(byId(doc.list<ArrowAnnotation>(), theArrow.id), theArrow.withControlPoint(Point {150, 160}));
            }},
        {"shape by its outline", {}, {100, 75}, {{110, 85}, {130, 95}},
            [&](const EditorState &doc) {
                // The press at (100, 75) is on the left outline; moved by 30 by 20, the top-left
                // goes from (100, 50) to (130, 70).
                EXPECT_EQ(byId(doc.list<ShapeAnnotation>(), theShape.id).rect, (Rect {130, 70, 100, 50}));
            }},
        {"shape by its bottom-right handle", Point {100, 75}, {200, 100}, {{220, 110}, {250, 130}},
            [&](const EditorState &doc) {
                // The corner goes from (200, 100) to (250, 130), so the size becomes 150 by 80
                // with the top-left fixed.
                EXPECT_EQ(byId(doc.list<ShapeAnnotation>(), theShape.id).rect, (Rect {100, 50, 150, 80}));
            }},
        {"shape by its left handle past the right edge", Point {100, 75}, {100, 75}, {{260, 75}},
            [&](const EditorState &doc) {
                // The left edge is dragged to x = 260, past the right edge at 200; the rect is
                // normalised to x = 200 with width 60.
                EXPECT_EQ(byId(doc.list<ShapeAnnotation>(), theShape.id).rect, (Rect {200, 50, 60, 50}));
            }},
        {"line by its body", {}, {100, 250}, {{100, 270}},
            [&](const EditorState &doc) {
                // Only the y moves, by 20.
                EXPECT_EQ(byId(doc.list<LineAnnotation>(), theLine.id), theLine.translated(0, 20));
            }},
        {"line by its start", Point {100, 250}, {50, 250}, {{20, 280}},
            [&](const EditorState &doc) {
                EXPECT_EQ(byId(doc.list<LineAnnotation>(), theLine.id),
                    with(theLine, &LineAnnotation::startPoint, Point {20, 280}));
            }},
        {"line by its end", Point {100, 250}, {150, 250}, {{170, 280}},
            [&](const EditorState &doc) {
                EXPECT_EQ(byId(doc.list<LineAnnotation>(), theLine.id),
                    with(theLine, &LineAnnotation::endPoint, Point {170, 280}));
            }},
        {"counter", {}, {330, 100}, {{340, 120}, {350, 130}},
            [&](const EditorState &doc) {
                // The counter follows the last point, 20 by 30 from where it was pressed.
                EXPECT_EQ(byId(doc.list<CounterAnnotation>(), theCounter.id),
                    with(theCounter, &CounterAnnotation::position, Point {350, 130}));
            }},
        {"text by its box", {}, {240, 140}, {{241, 141}, {260, 170}},
            [&](const EditorState &doc) {
                // The first drag of 1 point is under the text's 3-point threshold; the final
                // offset still counts from the press, 20 by 30.
                EXPECT_EQ(byId(doc.list<TextAnnotation>(), theText.id), theText.translated(20, 30));
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Editor each time, so no selection from an earlier case gives a press a handle it
        // would not otherwise have.
        Editor editor;
        each.addTo(editor.store);
        const EditorState original = editor.doc();
        const qsizetype steps = editor.steps();
        if (c.selectFirst) {
            // Selecting by a click is no step.
            editor.click(*c.selectFirst);
            ASSERT_EQ(editor.steps(), steps);
        }
        // Starts with whatever tool the Editor opened with.
        editor.gesture(c.press, c.through);
        c.check(editor.doc());
        EXPECT_EQ(editor.steps(), steps + 1);
        EXPECT_FALSE(editor.store.isInteractiveDrag());
        // The annotation stays selected, at rest, and its tool (current now,
        // whatever tool was before) keeps nothing of the press.
        EXPECT_TRUE(editor.selection().selectedId());
        // Setting the interaction to idle changes nothing, so the selection is already at rest.
        EXPECT_EQ(editor.selection().withIdleInteraction(), editor.selection());
        // Ending the gesture again changes nothing, so the tool state kept nothing of the press.
        EXPECT_EQ(editor.view().toolState, editor.view().toolState.withGestureEnded());
        editor.store.undo();
        // One undo puts back the whole gesture, handle or body.
        EXPECT_EQ(editor.doc(), original);
    }
}

TEST(EditorDragGestureTest, APressOnARegionIsOneStepAndEndsWithItsReleaseWhateverTheTool)
{
    // Every drawing tool and select; a press on the selected region's handle must resize it and
    // never draw.
    for (ToolType tool : {ToolType::arrow, ToolType::rectangle, ToolType::ellipse, ToolType::line, ToolType::text,
             ToolType::counter, ToolType::select}) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        Editor editor;
        // 100 by 60 at (50, 50), so the bottom-right handle sits at (150, 110).
        const EffectAnnotation region = effect({50, 50, 100, 60});
        editor.store.updateEffects({region});
        editor.useTool(tool);
        // A click selects the region (the palette follows it); its
        // bottom-right handle then resizes it.
        editor.click({100, 80});
        ASSERT_EQ(editor.vm().annotationManager().selectedEffectId(), region.id);
        // The tool is chosen again after the selection, so the press is made with the tool under
        // test.
        editor.useTool(tool);
        const qsizetype steps = editor.steps();
        // The handle moves by 20 by 20, giving 120 by 80.
        editor.gesture({150, 110}, {{160, 120}, {170, 130}});
        EXPECT_EQ(editor.doc().list<EffectAnnotation>().first().rect, (Rect {50, 50, 120, 80}));
        EXPECT_EQ(editor.steps(), steps + 1);
        EXPECT_FALSE(editor.store.isInteractiveDrag());
        // None of the drawing tools made an annotation of its own from the press.
        EXPECT_TRUE(editor.doc().list<ArrowAnnotation>().isEmpty() && editor.doc().list<ShapeAnnotation>().isEmpty()
            && editor.doc().list<LineAnnotation>().isEmpty());

        // The next change is a step of its own, and undo takes the steps
        // back one by one.
        editor.store.setPadding(20);
        EXPECT_EQ(editor.steps(), steps + 2);
        // The first undo takes back only the padding.
        editor.store.undo();
        EXPECT_EQ(editor.doc().list<EffectAnnotation>().first().rect, (Rect {50, 50, 120, 80}));
        editor.store.undo();
        // The second undo brings back the region exactly as it was added.
        EXPECT_EQ(editor.doc().list<EffectAnnotation>().first(), region);
    }
}

TEST(EditorDragGestureTest, UndoAskedDuringADragWaitsForItsEndThenTakesItBack)
{
    Editor editor;
    const ArrowAnnotation theArrow = arrow({50, 200}, {250, 200});
    editor.store.updateArrows({theArrow});
    // A step recorded before the drag begins, which must survive the undo asked during the drag.
    editor.store.setPadding(10);
    editor.press({150, 200});
    editor.drag({160, 220});
    // Undo arrives while the button is held; the drag goes on unaffected.
    editor.store.undo();
    editor.drag({170, 240});
    // Both drags apply, 20 by 40 in all, and the padding has not been undone.
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first(), theArrow.translated(20, 40));
    EXPECT_EQ(editor.doc().canvas.padding, 10);
    editor.release();
    // The undo asked for earlier runs only after the release, and not synchronously, so the test
    // polls until none are waiting.
    ASSERT_TRUE(test::waitUntil([&] { return editor.store.waitingHistorySteps() == 0; }));
    // The drag went back, as one step; the steps before it are all there.
    EXPECT_EQ(editor.doc().list<ArrowAnnotation>().first(), theArrow);
    EXPECT_EQ(editor.doc().canvas.padding, 10);
    editor.store.undo();
    EXPECT_EQ(editor.doc().canvas.padding, 0);
    // The arrow's addition was itself a step, so one more undo empties the list.
    editor.store.undo();
    EXPECT_TRUE(editor.doc().list<ArrowAnnotation>().isEmpty());
}

TEST(EditorDragGestureTest, EscapePutsBackWhatThePressHeldOrDropsWhatItWasMakingWithoutAStep)
{
    const OneOfEach each = oneOfEach();
    // Half the cases take hold of an existing annotation, the other half draw a new one, each with
    // a tool that would take that press.
    const struct {
        const char *name;
        ToolType tool;
        std::optional<Point> selectFirst;
        Point press;
        QList<Point> through;
    } cases[] = {
        {"moving an arrow", ToolType::select, {}, {150, 200}, {{160, 210}, {170, 230}}},
        {"an arrow's end", ToolType::arrow, Point {150, 200}, {250, 200}, {{280, 260}}},
        {"moving a shape", ToolType::select, {}, {100, 75}, {{110, 85}, {130, 95}}},
        {"a shape's corner", ToolType::rectangle, Point {100, 75}, {200, 100}, {{250, 130}}},
        {"a line's start", ToolType::line, Point {100, 250}, {50, 250}, {{20, 280}}},
        {"moving a counter", ToolType::counter, {}, {330, 100}, {{350, 130}}},
        {"moving a text", ToolType::select, {}, {240, 140}, {{241, 141}, {260, 170}}},
        {"drawing an arrow", ToolType::arrow, {}, {20, 20}, {{60, 40}, {120, 80}}},
        {"drawing an ellipse", ToolType::ellipse, {}, {20, 20}, {{120, 80}}},
        {"drawing a line", ToolType::line, {}, {20, 20}, {{120, 80}}},
        {"placing a counter", ToolType::counter, {}, {30, 280}, {{40, 285}}},
        {"drawing a region", ToolType::obfuscate, {}, {300, 200}, {{380, 280}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        each.addTo(editor.store);
        // The tool is set before the selecting click, so the click is made with that tool.
        editor.useTool(c.tool);
        if (c.selectFirst)
            editor.click(*c.selectFirst);
        // Captured after the selecting click, so only what the press does is measured.
        const EditorState original = editor.doc();
        const qsizetype steps = editor.steps();

        editor.press(c.press);
        for (Point p : c.through)
            editor.drag(p);
        // Handled while the button is down, so it returns true.
        EXPECT_TRUE(editor.vm().handleKeyDown(Qt::Key_Escape));
        // Whatever the drags changed is already back before the release.
        EXPECT_EQ(editor.doc(), original);
        // No drawing preview of any kind is left.
        EXPECT_FALSE(editor.vm().viewState().toolState.held(&ArrowToolState::previewArrow)
            || editor.vm().viewState().toolState.held(&ShapeToolState::previewShape)
            || editor.vm().viewState().toolState.held(&LineToolState::previewLine));
        EXPECT_FALSE(editor.vm().annotationManager().previewEffect());
        // The rest of the press does nothing, and Escape again stays here.
        editor.drag({300, 290});
        // Escape is still handled while the button is down, even with nothing left to cancel.
        EXPECT_TRUE(editor.vm().handleKeyDown(Qt::Key_Escape));
        editor.release();
        EXPECT_EQ(editor.doc(), original);
        // The cancelled press recorded no step, whether it moved or drew.
        EXPECT_EQ(editor.steps(), steps);
        EXPECT_FALSE(editor.store.isInteractiveDrag());
        EXPECT_EQ(editor.selection().withIdleInteraction(), editor.selection());

        // With the button up Escape is the window's; the next gesture works.
        EXPECT_FALSE(editor.vm().handleKeyDown(Qt::Key_Escape));
        editor.useTool(ToolType::line);
        editor.gesture({20, 150}, {{120, 150}});
        // One line from OneOfEach plus the new one shows the tool works normally again.
        EXPECT_EQ(editor.doc().list<LineAnnotation>().size(), 2);
        EXPECT_EQ(editor.steps(), steps + 1);
    }
}

TEST(EditorDragGestureTest, APressAndReleaseWithoutMovingAddsNoStep)
{
    Editor editor;
    const ArrowAnnotation theArrow = arrow({50, 200}, {250, 200});
    EffectAnnotation pixelated = effect({250, 20, 100, 60}, EffectType::obfuscate);
    pixelated.style.mode = ObfuscateMode::pixelate;
    pixelated.style.intensity = 20;
    pixelated.style.seed = 7;
    editor.store.updateArrows({theArrow});
    editor.store.updateShapes({rectangle({100, 50, 100, 50})});
    editor.store.updateCounters({counter({330, 150}, 1)});
    editor.store.updateTexts({text({20, 20}, QStringLiteral("note"))});
    editor.store.updateEffects({pixelated});
    // The baseline the repeated clicks must leave untouched.
    const EditorState original = editor.doc();
    const qsizetype steps = editor.steps();
    // Points on the arrow's body and start, the shape's left edge, the counter, inside the text
    // box, inside the region and on empty canvas.
    for (Point at : QList<Point> {{150, 200}, {50, 200}, {100, 75}, {330, 150}, {50, 30}, {300, 50}, {200, 280}}) {
        editor.click(at);
        // The second click lands on something already selected, where the first press may meet a
        // handle.
        editor.click(at);
        // The point is printed so a failing target can be told apart.
        EXPECT_EQ(editor.doc(), original) << at.x << "," << at.y;
        EXPECT_EQ(editor.steps(), steps) << at.x << "," << at.y;
        EXPECT_FALSE(editor.store.isInteractiveDrag());
    }
    // The arrow pressed last time is back at rest.
    editor.click({150, 200});
    // The arrow selected by this click is at rest, with no mode left from earlier presses.
    EXPECT_EQ(editor.selection(), (ArrowSelection {theArrow.id, ArrowInteractionMode::idle()}));
}

TEST(EditorDragGestureTest, AMovedShapeSnapsWithinEightPointsUnlessCtrlIsHeld)
{
    // The other shape's left edge is at x = 200; the moved one's left edge
    // starts at x = 20 and its outline is pressed at (20, 175).
    const struct {
        double gap;
        Qt::KeyboardModifiers modifiers;
        bool snaps;
    } cases[] = {
        {7.9, {}, true},
        {8.0, {}, false},
        {7.9, Qt::ControlModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gap);
        Editor editor;
        const ShapeAnnotation other = rectangle({200, 20, 200, 60});
        const ShapeAnnotation moved = rectangle({20, 150, 50, 50});
        editor.store.updateShapes({other, moved});
        // Neither an arrow nor a region is snapped to.
        editor.store.updateArrows({arrow({20 + 180 + c.gap + 3, 290}, {390, 290})});
        // This region's left edge is 2 points before the unsnapped edge, also near enough to be
        // snapped to.
        editor.store.updateEffects({effect({20 + 180 + c.gap - 2, 240, 40, 20})});
        editor.press({20, 175});
        // The modifiers are given to the drag only; the press that grabbed the outline had none.
        editor.drag({20 + 180 + c.gap, 175}, c.modifiers);
        const Rect rect = byId(editor.doc().list<ShapeAnnotation>(), moved.id).rect;
        // Read before the release, so the shape's live position during the drag is checked.
        EXPECT_EQ(rect.x, c.snaps ? 200 : 200 + c.gap);
        EXPECT_EQ(rect.y, 150);
        // Guides are shown exactly when a snap happens.
        EXPECT_EQ(editor.vm().viewState().snapGuides.empty(), !c.snaps);
        // A closed-hand cursor while the shape is held.
        EXPECT_EQ(editor.vm().viewState().currentCursor, Cursor::closedHand);
        editor.release();
        // The release puts the guides away and keeps the shape selected.
        EXPECT_TRUE(editor.vm().viewState().snapGuides.empty());
        EXPECT_EQ(editor.selection(), (ShapeSelection {moved.id, ShapeInteractionMode::idle()}));
    }
}

TEST(EditorDragGestureTest, AShapeCornerKeepsItsProportionsWithShiftAndItsCentreWithAlt)
{
    // The shape is 100 by 50 at (100, 50): width twice the height, right edge at 200, bottom at
    // 100.
    const struct {
        const char *name;
        Point press;
        Point to;
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    } cases[] = {
        {"Shift on a corner", {200, 100}, {300, 300}, Qt::ShiftModifier, {100, 50, 200, 100}},
        {"Shift on an edge", {200, 75}, {300, 300}, Qt::ShiftModifier, {100, 50, 200, 50}},
        {"Alt", {200, 75}, {220, 0}, Qt::AltModifier, {80, 50, 140, 50}},
        {"down to 5 x 5 by the top-left", {100, 50}, {195, 95}, {}, {180, 80, 20, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        const ShapeAnnotation shape = rectangle({100, 50, 100, 50});
        editor.store.updateShapes({shape});
        // The click on the left edge selects the shape, so its handles take the press.
        editor.click({100, 75});
        // Called directly to pass the modifiers with the press.
        editor.vm().handleMouseDown(c.press, c.modifiers, 1);
        editor.drag(c.to, c.modifiers);
        editor.release();
        EXPECT_EQ(byId(editor.doc().list<ShapeAnnotation>(), shape.id).rect, c.expected);
    }
}

TEST(EditorDragGestureTest, APressedTextMovesOnlyFromThreePointsOn)
{
    Editor editor;
    const TextAnnotation note = text({100, 100}, QStringLiteral("note"));
    editor.store.updateTexts({note});
    // The press is well inside the box at (100, 100).
    editor.press({120, 110});
    // 2.9 points is under the threshold: nothing moves and no interactive drag starts.
    editor.drag({122.9, 110});
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first(), note);
    // Still only selected; the mode stays out of Moving.
    EXPECT_EQ(editor.selection(), (TextSelection {note.id, TextInteractionMode::selected()}));
    EXPECT_FALSE(editor.store.isInteractiveDrag());

    // From 3 points on it follows the whole way from the press.
    editor.drag({123, 110});
    // The first move counts from the press, so the text is 3 points along, not 0.1.
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first(), note.translated(3, 0));
    // Only after the threshold does the text enter the Moving mode.
    EXPECT_TRUE(editor.selection().as<TextSelection>()->mode.is<TextInteractionMode::Moving>());
    editor.release();
    EXPECT_EQ(editor.selection(), (TextSelection {note.id, TextInteractionMode::selected()}));
    const auto *tool = editor.view().toolState.as<TextToolState>();
    ASSERT_TRUE(tool);
    // A move that ended leaves neither its start point nor a saved state in the tool.
    EXPECT_FALSE(tool->dragStartPoint || tool->originalState);

    // A press released before moving keeps what the press recorded.
    editor.press({120, 110});
    // A diagonal of about 1.41 points, under the threshold.
    editor.drag({121, 111});
    editor.release();
    tool = editor.view().toolState.as<TextToolState>();
    ASSERT_TRUE(tool);
    // The start point of a press that never moved is still held after the release.
    EXPECT_EQ(tool->dragStartPoint, (Point {120, 110}));
    EXPECT_EQ(editor.selection(), (TextSelection {note.id, TextInteractionMode::selected()}));
}

TEST(EditorDragGestureTest, ResizingATextBoxWhileEditingIsPartOfTheEditsOneStep)
{
    Editor editor;
    const TextAnnotation note = text({100, 100}, QStringLiteral("note"));
    editor.store.updateTexts({note});
    const qsizetype steps = editor.steps();
    // Two clicks open the text for editing, with its current content in the mode.
    editor.press({120, 110}, 2);
    ASSERT_EQ(editor.selection(), (TextSelection {note.id, TextInteractionMode::editing(note.text)}));
    // Content typed into the edit before the resize.
    editor.vm().setEditingTextContent(QStringLiteral("note and more"));

    // The right edge: twice the width, twice the font.
    editor.gesture({200, 120}, {{250, 120}, {300, 125}});
    const TextAnnotation resized = editor.doc().list<TextAnnotation>().first();
    EXPECT_EQ(resized.userWidth, 200);
    // The font scales with the width, by the same factor 2.
    EXPECT_EQ(resized.style.fontSize, 2 * note.style.fontSize);
    // Back to typing, with what the text held when the edit began.
    EXPECT_EQ(editor.selection(), (TextSelection {note.id, TextInteractionMode::editing(note.text)}));
    // The resize adds no step of its own while the edit is open.
    EXPECT_EQ(editor.steps(), steps);

    // Closing the edit records the typing and the resize together as one step.
    editor.vm().dispatch(TextCommitEdit {note.id});
    EXPECT_EQ(editor.steps(), steps + 1);
    editor.store.undo();
    // One undo brings back the note exactly, font and width included.
    EXPECT_EQ(editor.doc().list<TextAnnotation>().first(), note);
}

TEST(TextBoxResizingTest, EdgesScaleTheFontAndCornersFitIt)
{
    // A box of 100 x 40 at (100, 100), font 20, padding 8.
    const TextAnnotation note = text({100, 100}, QStringLiteral("note"));
    // Every case drags from the same start point.
    const Point start {200, 140};
    // height is optional because resizeTextBox returns userHeight as an optional.
    const struct {
        const char *name;
        TextAnnotation original;
        TextResizeHandle handle;
        Point to;
        Point position;
        double width;
        std::optional<double> height;
        double fontSize;
    } cases[] = {
        {"wider by the right edge", note, TextResizeHandle::right, {300, 150}, {100, 100}, 200, 40, 40},
        {"the font stops at 200", with(note, &TextAnnotation::style, with(note.style, &TextStyleProperties::fontSize, 150.0)),
            TextResizeHandle::right, {300, 140}, {100, 100}, 200, 40, 200},
        {"no narrower than 40", note, TextResizeHandle::right, {120, 140}, {100, 100}, 40, 40, 8},
        {"the left edge keeps the right one", note, TextResizeHandle::left, {150, 140}, {50, 100}, 150, 40, 30},
        {"an empty text keeps its font", with(note, &TextAnnotation::text, QString()), TextResizeHandle::topLeft,
            {150, 120}, {50, 80}, 150, 60, 20},
        {"no room inside the padding", with(note, &TextAnnotation::style, with(note.style, &TextStyleProperties::padding, 30.0)),
            TextResizeHandle::bottomRight, {150, 150}, {100, 100}, 50, 50, 4},
        {"no lower than 24", with(note, &TextAnnotation::text, QString()), TextResizeHandle::bottomRight,
            {200, 100}, {100, 100}, 100, 24, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Pure function of the original, the handle, and the start and current points.
        const TextAnnotation r = resizeTextBox(c.original, c.handle, start, c.to);
        EXPECT_EQ(r.position, c.position);
        EXPECT_EQ(r.userWidth, c.width);
        EXPECT_EQ(r.userHeight, c.height);
        EXPECT_EQ(r.style.fontSize, c.fontSize);
        // Text and padding never change, whatever the handle.
        EXPECT_EQ(r.text, c.original.text);
        EXPECT_EQ(r.style.padding, c.original.style.padding);
    }

    // A corner fits the largest font with which the text still fits.
    const TextAnnotation fitted = resizeTextBox(note, TextResizeHandle::bottomRight, start, {400, 240});
    EXPECT_EQ(fitted.userWidth, 300);
    EXPECT_EQ(fitted.userHeight, 140);
    EXPECT_GT(fitted.style.fontSize, note.style.fontSize);
    // The inner area is the box less padding 8 on each side: 300 − 16 = 284 wide and 140 − 16 =
    // 124 high.
    const Size used = TextAnnotation::textLayoutSize(fitted.text, fitted.style.fontSize, fitted.style.alignment, 284);
    EXPECT_LE(used.width, 284);
    EXPECT_LE(used.height, 124);
    // A font one point larger no longer fits, so the fit is within a point of the largest.
    const Size larger = TextAnnotation::textLayoutSize(fitted.text, fitted.style.fontSize + 1, fitted.style.alignment, 284);
    EXPECT_TRUE(larger.width > 284 || larger.height > 124);
}
