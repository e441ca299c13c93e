/*
 * Checks the editor's view state: its defaults, which fields count for equality, how the current
 * tool is derived from the tool state, and equality of the wrapping UI state across its idle,
 * editing, exporting and error cases. The cursor is the only view field left out of equality, and
 * the editing UI state keeps that rule for the view state it wraps.
 */
#include "editor/model/EditorViewState.h"
#include "editor/model/EditorUiState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace framelark;

TEST(EditorViewStateTest, InitialState)
{
    const EditorViewState initial;
    EXPECT_TRUE(initial.showSidePanel);
    EXPECT_EQ(initial.availableSize, (Size {0, 0}));
    EXPECT_EQ(initial.currentCursor, Cursor::arrow);
    EXPECT_TRUE(initial.hover.isNone());
    EXPECT_TRUE(initial.snapGuides.empty());
    EXPECT_EQ(initial.zoomLevel, 1.0);
    EXPECT_EQ(initial.toolState, ToolState::select());
    EXPECT_EQ(initial.selectionState, AnnotationSelectionState::none());
    // With the default select tool state, the derived current tool is select.
    EXPECT_EQ(initial.currentTool(), ToolType::select);
}

TEST(EditorViewStateTest, EqualityIgnoresOnlyTheCursor)
{
    const EditorViewState base;
    EditorViewState cursorOnly = base;
    cursorOnly.currentCursor = Cursor::closedHand;
    // Only the cursor differs, and the states still compare equal.
    EXPECT_EQ(base, cursorOnly);

    const SnapGuide edge {SnapGuide::Orientation::vertical, 100, SnapGuide::Type::edge};
    const SnapGuide centre {SnapGuide::Orientation::horizontal, 50, SnapGuide::Type::center};
    // Each lambda changes one field, or one hover case, on a copy of the base. Every change must
    // make the states unequal, and the index in the failure message names which one did not.
    const std::function<void(EditorViewState &)> changes[] = {
        [](EditorViewState &s) { s.showSidePanel = false; },
        [](EditorViewState &s) {
            s.availableSize = {800, 0};
        },
        [](EditorViewState &s) { s.hover.of<EffectAnnotation>() = HandlePosition::topLeft; },
        [](EditorViewState &s) { s.hover.of<ArrowAnnotation>() = ArrowHandlePosition::midpoint; },
        [](EditorViewState &s) { s.hover.of<CounterAnnotation>() = 0; },
        [](EditorViewState &s) { s.hover.of<TextAnnotation>() = QUuid::createUuid(); },
        [&](EditorViewState &s) { s.snapGuides = {edge}; },
        [](EditorViewState &s) { s.zoomLevel = 1.25; },
        [](EditorViewState &s) { s.toolState = ToolState(EffectToolState {ToolType::spotlight}); },
        [](EditorViewState &s) { s.selectionState = EffectSelection {QUuid::createUuid()}; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        EditorViewState changed = base;
        changes[i](changed);
        EXPECT_NE(base, changed) << "change " << i;
    }

    EditorViewState a = base, b = base;
    a.snapGuides = {edge, centre};
    b.snapGuides = {centre, edge};
    // Snap guides compare as an ordered list, and by type as well as by orientation and position.
    EXPECT_NE(a, b);
    b.snapGuides = {edge, {centre.orientation, centre.position, SnapGuide::Type::edge}};
    EXPECT_NE(a, b);

    a = base;
    b = base;
    a.availableSize = {0, 10};
    // availableSize compares numerically, so -0.0 equals 0.
    b.availableSize = {-0.0, 10};
    EXPECT_EQ(a, b);
}

TEST(EditorViewStateTest, CurrentToolFollowsShapeType)
{
    EditorViewState state;
    ShapeToolState shape;
    shape.shapeType = ShapeType::ellipse;
    // For a shape tool, currentTool follows the shape type, giving ellipse or rectangle.
    state.toolState = ToolState(shape);
    EXPECT_EQ(state.currentTool(), ToolType::ellipse);
    shape.shapeType = ShapeType::rectangle;
    state.toolState = ToolState(shape);
    EXPECT_EQ(state.currentTool(), ToolType::rectangle);
}

TEST(EditorViewStateTest, UiStateEquality)
{
    EditorViewState moved;
    moved.currentCursor = Cursor::openHand;
    EXPECT_EQ(EditorUiState::editing({}), EditorUiState::editing(moved));
    EditorViewState zoomed;
    zoomed.zoomLevel = 2;
    EXPECT_NE(EditorUiState::editing({}), EditorUiState::editing(zoomed));
    EXPECT_NE(EditorUiState::editing({}), EditorUiState::idle());
    // A default-constructed UI state is idle.
    EXPECT_EQ(EditorUiState {}, EditorUiState::idle());

    EXPECT_EQ(EditorUiState::error(QStringLiteral("Oops")), EditorUiState::error(QStringLiteral("Oops")));
    // Error messages compare case-sensitively, yet the next check requires canonically equivalent
    // spellings to be equal.
    EXPECT_NE(EditorUiState::error(QStringLiteral("Oops")), EditorUiState::error(QStringLiteral("oops")));
    // The same text, composed and decomposed.
    EXPECT_EQ(EditorUiState::error(QStringLiteral("caf\u00e9")), EditorUiState::error(QStringLiteral("cafe\u0301")));
    EXPECT_NE(EditorUiState::error(QStringLiteral("x")), EditorUiState::idle());
    EXPECT_NE(EditorUiState::error(QStringLiteral("x")), EditorUiState::exporting());
    EXPECT_EQ(EditorUiState::exporting(), EditorUiState::exporting());
}
