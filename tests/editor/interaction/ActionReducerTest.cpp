/*
 * Drives ActionReducer and TextToolReducer as pure functions: each test builds an EditorViewState,
 * applies one action or call, and compares the returned state field by field. Reducer supplies the
 * ReducerEnvironment that ActionReducer::reduce needs, built on one EditorStateManager per test.
 * Tables of cases cover tool switches and shortcuts, zoom limits, selection and text-edit endings,
 * the release and Escape, hover and panel fields, and how EditorAction values compare and are
 * described. The last test walks the text tool's press, drag and release in order, each call
 * taking the previous one's results.
 */
#include "editor/interaction/ActionReducer.h"
#include "editor/interaction/TextToolReducer.h"
#include "editor/lifecycle/EditorStateManager.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace framelark;
using namespace framelark::EditorActions;

namespace {

// A plain white 200×100 picture, used only to seed the store that Reducer hands to the reducer.
EditorState document()
{
    QImage image(QSize(200, 100), QImage::Format_RGB32);
    image.fill(Qt::white);
    return EditorState::fromImage(image, {});
}

// Lets a test write reduce(state, action). The store is built once per Reducer and passed by
// reference in a fresh ReducerEnvironment on every call.
struct Reducer {
    EditorStateManager store {document()};

    EditorViewState operator()(const EditorViewState &state, const EditorAction &action) const
    {
        return ActionReducer::reduce(state, action, ReducerEnvironment {store});
    }
};

EditorViewState withTool(ToolType tool, const AnnotationSelectionState &selection)
{
    // Switching from a default state sets the tool first; the selection is written afterwards so
    // that the switch itself cannot clear the starting selection.
    EditorViewState state = ActionReducer::switchTool({}, tool);
    state.selectionState = selection;
    return state;
}

} // namespace

TEST(ActionReducerTest, ToolSwitchesClearTheSelectionOnlyWhenLeavingADrawingTool)
{
    const QUuid id = QUuid::createUuid();
    const AnnotationSelectionState selected = ShapeSelection {id};
    const struct {
        ToolType from;
        ToolType to;
        bool keeps;
    } cases[] = {
        {ToolType::select, ToolType::arrow, true},
        {ToolType::obfuscate, ToolType::text, true},
        {ToolType::spotlight, ToolType::highlight, true},
        {ToolType::arrow, ToolType::arrow, true},
        {ToolType::arrow, ToolType::select, false},
        {ToolType::rectangle, ToolType::ellipse, true},
        {ToolType::ellipse, ToolType::rectangle, true},
        {ToolType::rectangle, ToolType::arrow, false},
        {ToolType::line, ToolType::line, true},
        {ToolType::line, ToolType::rectangle, false},
        {ToolType::counter, ToolType::obfuscate, false},
        {ToolType::text, ToolType::counter, false},
    };
    for (const auto &c : cases) {
        // Only equality with the original ShapeSelection is checked; the tool must change in every
        // case, kept selection or not.
        const EditorViewState after = ActionReducer::switchTool(withTool(c.from, selected), c.to);
        EXPECT_EQ(after.selectionState == selected, c.keeps) << rawValue(c.from).toStdString() << " to "
                                                             << rawValue(c.to).toStdString();
        EXPECT_EQ(after.currentTool(), c.to);
    }
}

// SelectTool goes through reduce, not switchTool, so these cases use the full action path with the
// store environment.
TEST(ActionReducerTest, ToolStatesAreKeptForTheirOwnToolAndBuiltFreshOtherwise)
{
    Reducer reduce;
    ArrowToolState arrow;
    arrow.variant = ArrowVariant::curved;
    arrow.previewArrow = ArrowAnnotation {};
    EditorViewState state;
    state.toolState = ToolState(arrow);
    // The arrow tool again: variant and preview stay.
    EXPECT_EQ(reduce(state, SelectTool {ToolType::arrow}).toolState, ToolState(arrow));
    // Away and back: a fresh arrow state.
    const EditorViewState away = reduce(state, SelectTool {ToolType::select});
    // Selecting another tool drops the arrow state, so coming back builds a default
    // ArrowToolState: the curved variant and the preview are gone.
    EXPECT_EQ(reduce(away, SelectTool {ToolType::arrow}).toolState, ToolState(ArrowToolState {}));

    ShapeToolState shape;
    shape.style.lineWidth = 9;
    shape.previewShape = ShapeAnnotation {};
    state.toolState = ToolState(shape);
    // Shape state carries across shape tools: only shapeType changes, and the line width of 9 and
    // the preview survive the switch from rectangle to ellipse.
    const EditorViewState ellipse = reduce(state, SelectTool {ToolType::ellipse});
    ASSERT_TRUE(ellipse.toolState.as<ShapeToolState>());
    EXPECT_EQ(ellipse.toolState.as<ShapeToolState>()->shapeType, ShapeType::ellipse);
    EXPECT_EQ(ellipse.toolState.as<ShapeToolState>()->style.lineWidth, 9);
    EXPECT_TRUE(ellipse.toolState.as<ShapeToolState>()->previewShape);

    // A variant reaches only the arrow tool's state.
    EXPECT_EQ(reduce(ellipse, SetArrowVariant {ArrowVariant::fancy}), ellipse);
    // Starting from a default state, SelectTool for the arrow gives a toolState holding
    // ArrowToolState, which the variant action then changes.
    const EditorViewState arrowTool = reduce({}, SelectTool {ToolType::arrow});
    EXPECT_EQ(reduce(arrowTool, SetArrowVariant {ArrowVariant::fancy}).toolState.as<ArrowToolState>()->variant,
        ArrowVariant::fancy);
}

// Each tool has one letter and upper case maps to the same tool; an unknown letter, the empty
// string, a doubled letter and a digit all give nullopt.
TEST(ActionReducerTest, ShortcutsAreOneLetterInEitherCase)
{
    const struct {
        const char *keys;
        std::optional<ToolType> tool;
    } cases[] = {
        {"v", ToolType::select},
        {"o", ToolType::obfuscate},
        {"h", ToolType::highlight},
        {"s", ToolType::spotlight},
        {"a", ToolType::arrow},
        {"r", ToolType::rectangle},
        {"R", ToolType::rectangle},
        {"E", ToolType::ellipse},
        {"l", ToolType::line},
        {"n", ToolType::counter},
        {"t", ToolType::text},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"rr", std::nullopt},
        {"1", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ActionReducer::toolTypeForShortcut(QString::fromLatin1(c.keys)), c.tool) << c.keys;
}

TEST(ActionReducerTest, ZoomStepsCapsAndFloors)
{
    Reducer reduce;
    // Each case starts from a default state with only the zoom changed, and reads back only the
    // zoom.
    const auto zoomed = [&](double from, const EditorAction &action) {
        EditorViewState state;
        state.zoomLevel = from;
        return reduce(state, action).zoomLevel;
    };
    // A NaN zoom request lands on the floor of 0.1 rather than passing through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Limits shown by the table: SetZoomLevel clamps to 0.1–4.0. ZoomIn at 3.9 gives 3.9 × 1.25 =
    // 4.875, capped to 4. ZoomOut at 0.12 gives 0.096, raised to 0.1. ZoomToFit from 3 gives 1.0
    // here.
    const struct {
        const char *name;
        double from;
        EditorAction action;
        double expected;
    } cases[] = {
        {"set 10", 1, SetZoomLevel {10}, 4.0},
        {"set 0", 1, SetZoomLevel {0}, 0.1},
        {"set -3", 1, SetZoomLevel {-3}, 0.1},
        {"set 0.5", 1, SetZoomLevel {0.5}, 0.5},
        {"set nan", 1, SetZoomLevel {nan}, 0.1},
        {"in at 4", 4, ZoomIn {}, 4.0},
        {"in at 3.9", 3.9, ZoomIn {}, 4.0},
        {"out at 0.12", 0.12, ZoomOut {}, 0.1},
        {"out at 0.1", 0.1, ZoomOut {}, 0.1},
        {"fit", 3, ZoomToFit {}, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zoomed(c.from, c.action), c.expected) << c.name;

    // From 1: in by 1.25 each time up to the cap; out reaches the floor at the
    // eleventh step.
    EditorViewState state;
    // Powers of 1.25: 1.25⁶ = 3.814697265625, the seventh step would be 4.768…, so it is capped at
    // 4.0 and stays there.
    const double ins[] = {1.25, 1.5625, 1.953125, 2.44140625, 3.0517578125, 3.814697265625, 4.0, 4.0};
    for (double expected : ins) {
        state = reduce(state, ZoomIn {});
        // EXPECT_DOUBLE_EQ allows a few units of rounding in the repeated products.
        EXPECT_DOUBLE_EQ(state.zoomLevel, expected);
    }
    state.zoomLevel = 1;
    // Ten outward steps from 1 give 0.8¹⁰ ≈ 0.107374, still above the floor; the eleventh would be
    // about 0.0859 and is raised to 0.1.
    for (int step = 1; step <= 10; ++step)
        state = reduce(state, ZoomOut {});
    EXPECT_NEAR(state.zoomLevel, 0.10737, 1e-5);
    state = reduce(state, ZoomOut {});
    EXPECT_EQ(state.zoomLevel, 0.1);
}

// Every case starts from a CounterSelection of another id: commit selects the committed text in
// selected mode, and clear and delete both leave no selection. Only the selection is checked.
TEST(ActionReducerTest, SelectionActionsEndEditsOrLetGo)
{
    Reducer reduce;
    const QUuid id = QUuid::createUuid();
    const struct {
        const char *name;
        EditorAction action;
        AnnotationSelectionState expected;
    } cases[] = {
        {"commit", TextCommitEdit {id}, TextSelection {id, TextInteractionMode::selected()}},
        {"clear", ClearSelection {}, AnnotationSelectionState::none()},
        {"delete", DeleteSelected {}, AnnotationSelectionState::none()},
    };
    EditorViewState state;
    state.selectionState = CounterSelection {QUuid::createUuid()};
    for (const auto &c : cases)
        EXPECT_EQ(reduce(state, c.action).selectionState, c.expected) << c.name;
}

// Cancelling the edited text goes back to selected when editing held a non-empty string, and
// deselects when it held an empty one. A cancel for another id, or one while not editing, leaves
// the selection unchanged.
TEST(ActionReducerTest, CancellingAnEditLeavesEditing)
{
    Reducer reduce;
    const QUuid id = QUuid::createUuid();
    const struct {
        const char *name;
        AnnotationSelectionState before;
        QUuid cancelled;
        AnnotationSelectionState after;
    } cases[] = {
        {"an existing text", TextSelection {id, TextInteractionMode::editing(QStringLiteral("hi"))}, id,
            TextSelection {id, TextInteractionMode::selected()}},
        {"a new text", TextSelection {id, TextInteractionMode::editing({})}, id, AnnotationSelectionState::none()},
        {"another text", TextSelection {id, TextInteractionMode::editing({})}, QUuid::createUuid(),
            TextSelection {id, TextInteractionMode::editing({})}},
        {"outside editing", TextSelection {id, TextInteractionMode::selected()}, id,
            TextSelection {id, TextInteractionMode::selected()}},
    };
    for (const auto &c : cases) {
        EditorViewState state;
        state.selectionState = c.before;
        EXPECT_EQ(reduce(state, TextCancelEdit {c.cancelled}).selectionState, c.after) << c.name;
    }
}

// The arrow is mid-drag on its end handle, with preview, drag start, original state and snap
// guides all set, so the test can see what each of the two actions drops.
TEST(ActionReducerTest, TheReleaseAndEscapeEndTheDragAndDropThePress)
{
    Reducer reduce;
    const QUuid id = QUuid::createUuid();
    ArrowToolState arrow;
    arrow.variant = ArrowVariant::doubleHeaded;
    arrow.previewArrow = ArrowAnnotation {};
    arrow.dragStartPoint = Point {1, 1};
    arrow.originalState = ArrowAnnotation {};
    EditorViewState state;
    state.toolState = ToolState(arrow);
    state.selectionState = ArrowSelection {id, ArrowInteractionMode::draggingHandle(id, ArrowHandlePosition::end, {})};
    state.snapGuides = {SnapGuide {}};
    // Both actions must give the same outcome, so they run through one loop as EditorAction
    // values.
    for (const EditorAction &action : {EditorAction {FinishInteraction {}}, EditorAction {CancelOperation {}}}) {
        const EditorViewState after = reduce(state, action);
        EXPECT_EQ(after.selectionState, ArrowSelection {id});
        ArrowToolState expected;
        expected.variant = ArrowVariant::doubleHeaded;
        // Of the arrow tool's state only the variant survives; the preview, the drag start and the
        // original state all return to their defaults.
        EXPECT_EQ(after.toolState, ToolState(expected));
        EXPECT_TRUE(after.snapGuides.empty());
    }

    // A line being drawn keeps its preview for the release to commit, and
    // loses it to Escape.
    LineToolState line;
    line.previewLine = LineAnnotation {};
    line.dragStartPoint = Point {1, 1};
    state.toolState = ToolState(line);
    // The arrow selection from above is cleared so that only the line tool's state affects the
    // outcome.
    state.selectionState = AnnotationSelectionState::none();
    EXPECT_TRUE(reduce(state, FinishInteraction {}).toolState.held(&LineToolState::previewLine));
    EXPECT_FALSE(reduce(state, CancelOperation {}).toolState.held(&LineToolState::previewLine));

    TextToolState text;
    text.isCreating = true;
    text.dragStartPoint = Point {1, 1};
    state.toolState = ToolState(text);
    TextAnnotation original;
    // Release takes selected and moving to selected, and editing and resizing to idle. Escape
    // takes selected and moving to selected but leaves editing and resizing as they were.
    const struct {
        const char *name;
        TextInteractionMode mode;
        TextInteractionMode released;
        TextInteractionMode escaped;
    } texts[] = {
        {"selected", TextInteractionMode::selected(), TextInteractionMode::selected(), TextInteractionMode::selected()},
        {"moving", TextInteractionMode::moving({1, 1}, original), TextInteractionMode::selected(),
            TextInteractionMode::selected()},
        {"editing", TextInteractionMode::editing(QStringLiteral("a")), TextInteractionMode::idle(),
            TextInteractionMode::editing(QStringLiteral("a"))},
        {"resizing", TextInteractionMode::resizing(TextResizeHandle::right, {1, 1}, original, {}),
            TextInteractionMode::idle(), TextInteractionMode::resizing(TextResizeHandle::right, {1, 1}, original, {})},
    };
    for (const auto &c : texts) {
        state.selectionState = TextSelection {id, c.mode};
        const EditorViewState released = reduce(state, FinishInteraction {});
        const EditorViewState escaped = reduce(state, CancelOperation {});
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(released.selectionState, (TextSelection {id, c.released})) << c.name;
        EXPECT_EQ(escaped.selectionState, (TextSelection {id, c.escaped})) << c.name;
        // Either way the text tool's creating flag and drag start are reset to a default
        // TextToolState.
        EXPECT_EQ(released.toolState, ToolState(TextToolState {})) << c.name;
        EXPECT_EQ(escaped.toolState, ToolState(TextToolState {})) << c.name;
    }
}

TEST(ActionReducerTest, PanelSizeAndWhatLiesUnderThePointer)
{
    Reducer reduce;
    const EditorViewState start;
    // One toggle shows false, so the side panel starts shown; two toggles give back a state equal
    // to the start.
    EXPECT_FALSE(reduce(start, ToggleSidePanel {}).showSidePanel);
    EXPECT_EQ(reduce(reduce(start, ToggleSidePanel {}), ToggleSidePanel {}), start);
    EXPECT_EQ(reduce(start, UpdateAvailableSize {{800, 600}}).availableSize, (Size {800, 600}));

    // The hover replaces every kind's part of the hover and the cursor at once.
    EditorViewState hovered = start;
    // Effect and counter parts are set beforehand so the test can see that SetHover clears parts
    // its payload leaves empty.
    hovered.hover.of<EffectAnnotation>() = HandlePosition::left;
    hovered.hover.of<CounterAnnotation>() = 2;
    const QUuid text = QUuid::createUuid();
    AnnotationHover shown;
    shown.of<ArrowAnnotation>() = ArrowHandlePosition::midpoint;
    shown.of<TextAnnotation>() = text;
    const EditorViewState after = reduce(hovered, SetHover {Cursor::crosshair, shown});
    EXPECT_EQ(after.currentCursor, Cursor::crosshair);
    EXPECT_FALSE(after.hover.of<EffectAnnotation>());
    EXPECT_EQ(after.hover.of<ArrowAnnotation>(), ArrowHandlePosition::midpoint);
    EXPECT_FALSE(after.hover.of<CounterAnnotation>());
    EXPECT_EQ(after.hover.of<TextAnnotation>(), text);
    EXPECT_EQ(reduce(start, SetCursor {Cursor::closedHand}).currentCursor, Cursor::closedHand);
    const std::vector<SnapGuide> guides {{SnapGuide::Orientation::vertical, 40, SnapGuide::Type::center}};
    EXPECT_EQ(reduce(start, SetSnapGuides {guides}).snapGuides, guides);

    // The actions that work on the document alone leave the state alone.
    const EditorAction untouched[] = {ZoomToActualSize {}, AutoRedactPii {}, TextCancelEdit {QUuid::createUuid()},
        AutoRedactFailed {QStringLiteral("no")}};
    // describe names the action in the failure message, since EditorAction has no printer here.
    for (const EditorAction &action : untouched)
        EXPECT_EQ(reduce(start, action), start) << describe(action).toStdString();
}

// Equality compares the case and its whole payload: list order matters, and a one-ulp zoom
// difference counts.
TEST(EditorActionTest, EqualityIsExactPerCaseAndPayload)
{
    const QUuid id = QUuid::createUuid();
    const SnapGuide edge {SnapGuide::Orientation::horizontal, 10, SnapGuide::Type::edge};
    const SnapGuide centre {SnapGuide::Orientation::vertical, 20, SnapGuide::Type::center};
    const EditorAction forth = SetSnapGuides {{edge, centre}};
    const EditorAction back = SetSnapGuides {{centre, edge}};
    EXPECT_NE(forth, back);
    // nextafter gives the smallest double above 1.0, so the two payloads differ by one unit in the
    // last place.
    EXPECT_NE(EditorAction {SetZoomLevel {1.0}}, EditorAction {SetZoomLevel {std::nextafter(1.0, 2.0)}});
    EXPECT_EQ(EditorAction {SetHover {}}, EditorAction {SetHover {}});
    AnnotationHover overHandle;
    overHandle.of<EffectAnnotation>() = HandlePosition::top;
    EXPECT_NE(EditorAction {SetHover {}}, (EditorAction {SetHover {Cursor::arrow, overHandle}}));
    EXPECT_EQ(EditorAction {SelectAnnotation {ArrowSelection {id}}}, EditorAction {SelectAnnotation {ArrowSelection {id}}});
    // The same id under a different selection kind is a different action.
    EXPECT_NE(EditorAction {SelectAnnotation {ArrowSelection {id}}}, EditorAction {SelectAnnotation {ShapeSelection {id}}});
    EffectAnnotation a;
    EffectAnnotation b;
    const EditorAction ab = AutoRedactCompleted {{a, b}};
    const EditorAction ba = AutoRedactCompleted {{b, a}};
    EXPECT_NE(ab, ba);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal to itself under IEEE rules, so an action carrying it is unequal even to
    // an identical one.
    EXPECT_NE(EditorAction {SetZoomLevel {nan}}, EditorAction {SetZoomLevel {nan}});

    // describe gives the case name in camel case and, where there is one, its payload in
    // parentheses. A selection reads as its kind and its braceless id, no selection as nil, and a
    // style as its kind only.
    EXPECT_EQ(describe(ZoomIn {}), QStringLiteral("zoomIn"));
    EXPECT_EQ(describe(SetZoomLevel {2}), QStringLiteral("setZoomLevel(2)"));
    EXPECT_EQ(describe(SelectTool {ToolType::arrow}), QStringLiteral("selectTool(arrow)"));
    EXPECT_EQ(describe(SelectAnnotation {ArrowSelection {id}}),
        QStringLiteral("selectAnnotation(arrows %1)").arg(id.toString(QUuid::WithoutBraces)));
    EXPECT_EQ(describe(SelectAnnotation {}), QStringLiteral("selectAnnotation(nil)"));
    EXPECT_EQ(describe(UpdateStyle {AnnotationStyle::shape(ShapeStyleProperties::defaultStyle())}),
        QStringLiteral("updateStyle(shape style)"));
    EXPECT_EQ(describe(UpdateStyle {AnnotationStyle::obfuscate(firstObfuscateStyle())}),
        QStringLiteral("updateStyle(obfuscate style)"));
}

TEST(TextToolReducerTest, APressCreatesAnEmptyTextOpenForTyping)
{
    TextAnnotation existing;
    existing.text = QStringLiteral("old");
    TextToolState tool;
    tool.style.fontSize = 31;
    tool.dragStartPoint = Point {5, 5};
    tool.originalState = existing;
    // The press at (40, 50) appends a new text after the existing one, taking the tool's font size
    // of 31 and no size or user width or height. It opens the text for editing with an empty
    // string and marks the tool as creating.
    const auto down = TextToolReducer::textMouseDown({40, 50}, {existing}, tool);
    ASSERT_EQ(down.texts.size(), 2);
    EXPECT_EQ(down.texts.first(), existing);
    const TextAnnotation &created = down.texts.last();
    EXPECT_EQ(created.position, (Point {40, 50}));
    EXPECT_TRUE(created.text.isEmpty());
    EXPECT_EQ(created.style.fontSize, 31);
    EXPECT_FALSE(created.size || created.userWidth || created.userHeight);
    EXPECT_EQ(down.selection, (TextSelection {created.id, TextInteractionMode::editing({})}));
    EXPECT_TRUE(down.toolState.isCreating);
    // The press keeps what the tool held; the release clears it.
    EXPECT_EQ(down.toolState.dragStartPoint, tool.dragStartPoint);
    EXPECT_EQ(down.toolState.originalState, tool.originalState);

    // While creating, a drag even to a far point changes neither the texts nor the selection.
    const auto drag = TextToolReducer::textMouseDragged(down.texts, down.selection, {400, 500}, down.toolState);
    EXPECT_EQ(drag, (TextToolReducer::MouseDragResult {down.texts, down.selection}));

    // The release keeps the selection and the style, and clears the creating flag, the drag start
    // and the original state that the press left in place.
    const auto up = TextToolReducer::textMouseUp(down.selection, down.toolState);
    EXPECT_EQ(up.selection, down.selection);
    EXPECT_FALSE(up.toolState.isCreating);
    EXPECT_FALSE(up.toolState.dragStartPoint || up.toolState.originalState);
    EXPECT_EQ(up.toolState.style.fontSize, 31);
}
