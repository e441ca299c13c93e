/*
 * Tests EditorViewModel on its own over a blank 400 by 300 white document. It covers the starting
 * view state and helpers, which setters notify observers, that every effect gesture becomes
 * exactly one undo step, and that Escape cancels a move without a step. The Editor struct holds a
 * registry, a store and a view model built over both, and drag sends one press, any drags and one
 * release.
 */
#include "editor/interaction/EditorViewModel.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace framelark;

namespace {

EditorState document()
{
    QImage image(QSize(400, 300), QImage::Format_RGB32);
    image.fill(Qt::white);
    return EditorState::fromImage(image, {});
}

// A view model over a fresh document, with a registry of its own.
struct Editor {
    // Members initialise in declaration order, so the registry and store exist before the view
    // model that takes references to them.
    PluginRegistry registry;
    EditorStateManager store {document()};
    std::unique_ptr<EditorViewModel> viewModel = std::make_unique<EditorViewModel>(store, registry);

    const QList<EffectAnnotation> &effects() const { return store.state().list<EffectAnnotation>(); }

    void drag(Point from, QList<Point> through, Qt::KeyboardModifiers modifiers = {})
    {
        viewModel->handleMouseDown(from, modifiers, 1);
        for (Point p : through)
            viewModel->handleMouseDrag(p, modifiers);
        viewModel->handleMouseUp();
    }
};

} // namespace

TEST(EditorViewModelTest, StartsEditingWithItsManagersAndTesters)
{
    Editor editor;
    const EditorViewModel &vm = *editor.viewModel;
    const auto *editing = vm.uiState().as<EditorUiState::Editing>();
    ASSERT_TRUE(editing);
    const EditorViewState &view = editing->viewState;
    EXPECT_TRUE(view.showSidePanel);
    EXPECT_EQ(view.availableSize, (Size {0, 0}));
    EXPECT_EQ(view.currentCursor, Cursor::arrow);
    EXPECT_EQ(view.zoomLevel, 1.0);
    EXPECT_EQ(view.currentTool(), ToolType::select);
    EXPECT_EQ(view.selectionState, AnnotationSelectionState::none());
    EXPECT_TRUE(view.hover.isNone());
    EXPECT_TRUE(view.snapGuides.empty());
    EXPECT_FALSE(vm.isAutoRedacting());
    EXPECT_TRUE(vm.editingTextContent().isEmpty());

    // Arrows are hit within a handle radius of 20 and padding of 8; shape and line handles are 12.
    EXPECT_EQ(vm.interactions().arrows().hitTester(), (ArrowHitTester {.handleRadius = 20, .hitTestPadding = 8}));
    EXPECT_EQ(vm.interactions().shapes().hitTester().handleSize, 12);
    EXPECT_EQ(vm.interactions().lines().hitTester().handleSize, 12);
    // Both coordinators share the one registry, which the first filled.
    EXPECT_EQ(editor.registry.plugins().size(), 9);
    EXPECT_EQ(&vm.annotationManager().coordinator().registry(), &editor.registry);
    EXPECT_EQ(&vm.toolAdapter().coordinator().registry(), &editor.registry);
    EXPECT_EQ(vm.annotationManager().selectedToolType(), ToolType::select);
}

TEST(EditorViewModelTest, ObserversHearOnlyRealChanges)
{
    Editor editor;
    EditorViewModel &vm = *editor.viewModel;
    QSignalSpy uiChanges(&vm, &EditorViewModel::uiStateChanged);
    QSignalSpy redacting(&vm, &EditorViewModel::autoRedactingChanged);
    QSignalSpy typing(&vm, &EditorViewModel::editingTextContentChanged);

    EditorViewState view = vm.uiState().as<EditorUiState::Editing>()->viewState;
    view.currentCursor = Cursor::crosshair;
    // A cursor-only change is stored without a signal; the zoom change next emits once.
    vm.setUiState(EditorUiState::editing(view));
    // The cursor is stored, silently.
    EXPECT_EQ(vm.uiState().as<EditorUiState::Editing>()->viewState.currentCursor, Cursor::crosshair);
    EXPECT_EQ(uiChanges.count(), 0);
    view.zoomLevel = 2;
    vm.setUiState(EditorUiState::editing(view));
    EXPECT_EQ(uiChanges.count(), 1);

    // Setting the value already held emits nothing, and so does repeating "a".
    vm.setAutoRedacting(false);
    vm.setEditingTextContent(QString());
    EXPECT_EQ(redacting.count(), 0);
    EXPECT_EQ(typing.count(), 0);
    vm.setAutoRedacting(true);
    vm.setEditingTextContent(QStringLiteral("a"));
    vm.setEditingTextContent(QStringLiteral("a"));
    EXPECT_EQ(redacting.count(), 1);
    EXPECT_EQ(typing.count(), 1);
}

TEST(EditorViewModelTest, EveryEffectGestureIsOneUndoStep)
{
    Editor editor;
    editor.viewModel->dispatch(EditorActions::SelectTool {ToolType::obfuscate});

    // Drawing a region: one step at the release.
    editor.drag({10, 10}, {{40, 30}, {80, 60}, {110, 70}});
    ASSERT_EQ(editor.effects().size(), 1);
    // Only the press and the final point count: 10,10 to 110,70 gives a 100 by 60 rect.
    EXPECT_EQ(editor.effects().first().rect, (Rect {10, 10, 100, 60}));
    EXPECT_EQ(editor.store.undoStack().size(), 1);

    const struct {
        const char *name;
        Point press;
        Point release;
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    } gestures[] = {
        {"move", {50, 40}, {70, 60}, {}, {30, 30, 100, 60}},
        {"resize by the bottom-right handle", {130, 90}, {150, 110}, {}, {30, 30, 120, 80}},
        // Half the width further right: 1.5 times the size about the centre.
        {"scale", {60, 60}, {120, 60}, Qt::ControlModifier, {0, 10, 180, 120}},
    };
    qsizetype steps = 1;
    for (const auto &g : gestures) {
        // Several pointer events, one step.
        editor.drag(g.press, {{g.press.x + 5, g.press.y + 5}, {g.press.x + 12, g.press.y + 12}, g.release},
            g.modifiers);
        EXPECT_EQ(editor.effects().first().rect, g.expected) << g.name;
        EXPECT_EQ(editor.store.undoStack().size(), ++steps) << g.name;
        EXPECT_FALSE(editor.store.isInteractiveDrag()) << g.name;
    }
    // Undo takes each gesture back whole.
    editor.store.undo();
    EXPECT_EQ(editor.effects().first().rect, (Rect {30, 30, 120, 80}));
}

TEST(EditorViewModelTest, EscapeDuringAMovePutsTheRegionBackWithoutAStep)
{
    Editor editor;
    EditorViewModel &vm = *editor.viewModel;
    vm.dispatch(EditorActions::SelectTool {ToolType::highlight});
    editor.drag({10, 10}, {{110, 70}});
    ASSERT_EQ(editor.effects().size(), 1);
    const qsizetype steps = editor.store.undoStack().size();

    vm.handleMouseDown({50, 40}, {}, 1);
    vm.handleMouseDrag({90, 90}, {});
    // The drag delta of 40,50 moves the rect from 10,10 to 50,60 live, before any step is taken.
    EXPECT_EQ(editor.effects().first().rect, (Rect {50, 60, 100, 60}));
    EXPECT_TRUE(vm.handleKeyDown(Qt::Key_Escape));
    EXPECT_EQ(editor.effects().first().rect, (Rect {10, 10, 100, 60}));
    EXPECT_EQ(editor.store.undoStack().size(), steps);
    EXPECT_FALSE(editor.store.isInteractiveDrag());
    EXPECT_EQ(vm.annotationManager().selectedEffectId(), editor.effects().first().id);
    // The drags and the release after Escape, and Escape with the pointer
    // up, change nothing.
    vm.handleMouseDrag({120, 120}, {});
    vm.handleMouseUp();
    EXPECT_EQ(editor.effects().first().rect, (Rect {10, 10, 100, 60}));
    EXPECT_FALSE(vm.handleKeyDown(Qt::Key_Escape));
    EXPECT_EQ(editor.store.undoStack().size(), steps);
}
