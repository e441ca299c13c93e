/*
 * Drives the editor window with synthetic pointer and key input and checks what lands in the store
 * and the view model. Each test opens a screenshot through the Fixture and maps image points to
 * canvas points with viewPointAt, then to screen points with screenPoint. Where zoom matters it
 * scrolls the container until the target is inside the viewport, then presses, drags or taps and
 * polls for the result with waitUntil. Tolerances are divided by canvas.scale(), so the same
 * screen-pixel slack holds at every zoom. Results are read back from the store's annotation lists
 * and undo stack, and from the view model's selection, tool and palette state.
 */
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/EditorSidePanelView.h"
#include "editor/panel/FloatingAnnotationToolbar.h"
#include "editor/panel/ToolButton.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include "EditorWindowFixture.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(EditorWindow, PointerReachesTheCanvasInImageCoordinatesAtEveryZoom)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    // A nonzero padding puts the picture at an offset inside the canvas, so the pressed point can
    // only come out as (300, 200) if the mapping removes that offset.
    f.editor.store()->setPadding(40);
    ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
    CanvasView &canvas = container.canvas();
    // Records every pressed emission; the first argument of each is the image point that is
    // checked below.
    QSignalSpy presses(&canvas, &CanvasView::pressed);
    SyntheticInput input;
    for (const double zoom : {0.5, 1.0, 2.0}) {
        container.setZoomLevel(zoom);
        // Recomputed after each setZoomLevel, because the canvas position of image point (300,
        // 200) depends on the zoom.
        const QPoint inCanvas = canvas.viewPointAt({300, 200}).toPoint();
        const auto shown = [&] {
            return container.viewport()->rect().contains(canvas.mapTo(container.viewport(), inCanvas));
        };
        // ensureVisible is retried until the point actually falls inside the viewport, so the
        // press cannot land outside the visible area; a failure reports the zoom that timed out.
        ASSERT_TRUE(waitUntil([&] {
            container.ensureVisible(inCanvas.x(), inCanvas.y());
            return shown();
        })) << zoom;
        // screenPoint is taken after scrolling, since the global position of the canvas point
        // moves when the container scrolls.
        const QPoint target = screenPoint(canvas, canvas.viewPointAt({300, 200}));
        // Cleared for each zoom, so that size() == 1 counts only this zoom's press.
        presses.clear();
        input.moveTo(target);
        input.buttonDown();
        input.buttonUp();
        ASSERT_TRUE(waitUntil([&] { return presses.size() == 1; })) << zoom;
        const QPointF got = presses.at(0).at(0).toPointF();
        // One screen pixel expressed in image pixels: a scale of 0.5 allows 2 image pixels and a
        // scale of 2.0 allows 0.5.
        const double tolerance = 1.0 / canvas.scale();
        EXPECT_NEAR(got.x(), 300, tolerance) << zoom;
        EXPECT_NEAR(got.y(), 200, tolerance) << zoom;
    }
    // Outside the screenshot a point is held to its edge.
    EXPECT_EQ(canvas.imagePointAt({-50, -50}), QPointF(0, 0));
    // The clamp goes to the full size (1200, 800), not to size minus one.
    EXPECT_EQ(canvas.imagePointAt(canvas.viewPointAt({5000, 5000})), QPointF(1200, 800));
}

TEST(EditorWindow, PointerGesturesDrawSelectAndDeleteThroughTheViewModel)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    CanvasView &canvas = container.canvas();
    EditorStateManager &store = *f.editor.store();
    viewModel.dispatch(EditorActions::SelectTool {ToolType::obfuscate});
    SyntheticInput input;
    // Six evenly spaced moves follow the press, each mapped through the current zoom. From (100,
    // 80) to (400, 280), step 3 lands on image point (250, 180), and step 6 lands exactly on the
    // end point.
    const auto drag = [&](QPointF from, QPointF to) {
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(from)));
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(screenPoint(canvas, canvas.viewPointAt(from + (to - from) * i / 6.0)));
        input.buttonUp();
    };

    // A region drawn at each zoom lands where it was drawn on the picture,
    // one undo step per region.
    const QList<std::pair<double, QRectF>> cases = {{0.5, {100, 80, 300, 200}}, {2.0, {500, 300, 120, 90}}};
    for (const auto &[zoom, rect] : cases) {
        container.setZoomLevel(zoom);
        ASSERT_TRUE(waitUntil([&] {
            // The margins of 400 and 300 around the rectangle's center are meant to bring both
            // corners on screen; the check below builds the viewport rectangle in canvas
            // coordinates and requires both corners inside it.
            container.ensureVisible(qRound(canvas.viewPointAt(rect.center()).x()),
                qRound(canvas.viewPointAt(rect.center()).y()), 400, 300);
            const QRect shown(canvas.mapFrom(container.viewport(), QPoint(0, 0)), container.viewport()->size());
            return shown.contains(canvas.viewPointAt(rect.topLeft()).toPoint())
                && shown.contains(canvas.viewPointAt(rect.bottomRight()).toPoint());
        })) << zoom;
        // Counts are taken before the drag, so the expected +1 is relative to whatever is already
        // there.
        const qsizetype before = store.state().list<EffectAnnotation>().size();
        const qsizetype steps = store.undoStack().size();
        drag(rect.topLeft(), rect.bottomRight());
        ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == before + 1; })) << zoom;
        // Normalized, so a rectangle stored with negative width or height still compares by its
        // edges.
        const QRectF drawn = store.state().list<EffectAnnotation>().last().rect.toQRectF().normalized();
        const double tolerance = 1.5 / canvas.scale();
        EXPECT_NEAR(drawn.left(), rect.left(), tolerance) << zoom;
        EXPECT_NEAR(drawn.top(), rect.top(), tolerance) << zoom;
        EXPECT_NEAR(drawn.right(), rect.right(), tolerance) << zoom;
        EXPECT_NEAR(drawn.bottom(), rect.bottom(), tolerance) << zoom;
        // Exactly one undo step per drawn region.
        EXPECT_EQ(store.undoStack().size(), steps + 1) << zoom;
    }

    // A click selects the region under it; Delete removes it; Ctrl+Z brings
    // it back.
    container.setZoomLevel(1.0);
    // The last region is the one drawn at zoom 2.0, {500, 300, 120, 90}, so the click goes to its
    // center (560, 345).
    const QUuid last = store.state().list<EffectAnnotation>().last().id;
    const QPointF inside = store.state().list<EffectAnnotation>().last().rect.toQRectF().center();
    ASSERT_TRUE(waitUntil([&] {
        container.ensureVisible(qRound(canvas.viewPointAt(inside).x()), qRound(canvas.viewPointAt(inside).y()));
        return container.viewport()->rect().contains(canvas.mapTo(container.viewport(), canvas.viewPointAt(inside).toPoint()));
    }));
    input.moveTo(screenPoint(canvas, canvas.viewPointAt(inside)));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return viewModel.hasSelection(); }));
    input.tap(0xffff); // Delete
    // One region remains after Delete, and the id check shows it was the selected one that went.
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 1; }));
    EXPECT_NE(store.state().list<EffectAnnotation>().first().id, last);
    input.chord({SyntheticInput::controlL, 'z'});
    // Undo brings the deleted region back at the end of the list, as the id check on the next line
    // shows.
    ASSERT_TRUE(waitUntil([&] { return store.state().list<EffectAnnotation>().size() == 2; }));
    EXPECT_EQ(store.state().list<EffectAnnotation>().last().id, last);
}

TEST(EditorWindow, AnArrowIsSelectedMovedAndReshapedByThePointer)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({800, 500})));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 350};
    arrow.endPoint = {400, 150};
    // The arrow is put into the store directly, and the undo count is read afterwards, so only the
    // pointer edits count.
    store.updateArrows({arrow});
    const qsizetype steps = store.undoStack().size();
    SyntheticInput input;
    const auto drag = [&](QPointF from, QPointF by) {
        // The press point comes from settledScreenPoint, while the end comes from screenPoint; the
        // moves in between are interpolated in screen pixels, and step 6 ends exactly on end.
        const QPoint start = settledScreenPoint(canvas, from);
        const QPoint end = screenPoint(canvas, canvas.viewPointAt(from + by));
        input.moveTo(start);
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(start + (end - start) * i / 6);
        input.buttonUp();
    };
    // The same 1.5 screen pixels of slack in image units is used for every point compared by near.
    const double tolerance = 1.5 / canvas.scale();
    const auto near = [&](Point a, Point b) {
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
    };
    const auto shown = [&] { return store.state().list<ArrowAnnotation>().first(); };

    // A drag on the shaft selects the arrow and moves it as a whole, one
    // undo step; the palette shows the arrow's tool and the delete button.
    drag({250, 250}, {60, 40});
    const AnnotationSelectionState selected = ArrowSelection {arrow.id};
    ASSERT_TRUE(waitUntil([&] { return viewModel.viewState().selectionState == selected; }));
    EXPECT_TRUE(near(shown().startPoint, {160, 390})) << shown().startPoint.x << "," << shown().startPoint.y;
    EXPECT_TRUE(near(shown().endPoint, {460, 190})) << shown().endPoint.x << "," << shown().endPoint.y;
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_TRUE(waitUntil([&] {
        return view.styleManager().activeToolType() == ToolType::arrow && view.palette().deleteButton()->isVisible();
    }));

    // The selected arrow's end handle moves its end alone.
    const Point start = shown().startPoint;
    // Dragging the end handle at (460, 190) by (-50, 30) should put the end at (410, 220) and
    // leave the start where it was.
    drag(shown().endPoint.toQPointF(), {-50, 30});
    ASSERT_TRUE(waitUntil([&] { return near(shown().endPoint, {410, 220}); }))
        << shown().endPoint.x << "," << shown().endPoint.y;
    EXPECT_EQ(shown().startPoint, start);
    EXPECT_TRUE(waitUntil([&] { return viewModel.viewState().selectionState == selected; }));
    // The handle drag adds a second undo step after the move.
    EXPECT_EQ(store.undoStack().size(), steps + 2);
}

TEST(EditorWindow, ToolLettersAndPointerDragsDrawWithEachTool)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    // Each case pairs a tool letter with a drag in image coordinates and two readers: one counts
    // that tool's annotations in the store, and the other returns the newest annotation's two
    // ends.
    struct Case {
        quint32 letter;
        QPointF from, to;
        std::function<qsizetype()> count;
        std::function<std::pair<QPointF, QPointF>()> lastEnds;
    };
    // Rectangles are reduced to their top-left and bottom-right corners, so they compare like line
    // ends.
    const auto rectEnds = [](const Rect &r) {
        const QRectF q = r.toQRectF().normalized();
        return std::pair(q.topLeft(), q.bottomRight());
    };
    const std::vector<Case> cases = {
        {'a', {100, 600}, {400, 300}, [&] { return store.state().list<ArrowAnnotation>().size(); },
            [&] {
                const ArrowAnnotation &a = store.state().list<ArrowAnnotation>().last();
                return std::pair(a.startPoint.toQPointF(), a.endPoint.toQPointF());
            }},
        {'r', {500, 100}, {800, 300}, [&] { return store.state().list<ShapeAnnotation>().size(); },
            [&] { return rectEnds(store.state().list<ShapeAnnotation>().last().rect); }},
        {'l', {100, 700}, {1000, 700}, [&] { return store.state().list<LineAnnotation>().size(); },
            [&] {
                const LineAnnotation &l = store.state().list<LineAnnotation>().last();
                return std::pair(l.startPoint.toQPointF(), l.endPoint.toQPointF());
            }},
    };
    for (const Case &c : cases) {
        input.tap(c.letter);
        // The count is read after the tap, so it reflects only the drag that follows.
        const qsizetype before = c.count();
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(c.from)));
        input.buttonDown();
        for (int i = 1; i <= 6; ++i)
            input.moveTo(screenPoint(canvas, canvas.viewPointAt(c.from + (c.to - c.from) * i / 6.0)));
        input.buttonUp();
        ASSERT_TRUE(waitUntil([&] { return c.count() == before + 1; })) << char(c.letter);
        const auto [start, end] = c.lastEnds();
        const double tolerance = 1.5 / canvas.scale();
        EXPECT_NEAR(start.x(), c.from.x(), tolerance) << char(c.letter);
        EXPECT_NEAR(start.y(), c.from.y(), tolerance) << char(c.letter);
        EXPECT_NEAR(end.x(), c.to.x(), tolerance) << char(c.letter);
        EXPECT_NEAR(end.y(), c.to.y(), tolerance) << char(c.letter);
    }
    // Once all the drags are done, the arrow tool holds no preview arrow.
    EXPECT_FALSE(viewModel.viewState().toolState.held(&ArrowToolState::previewArrow));
}

TEST(EditorWindow, HostsThePaletteAndTheSidePanelAndFollowsTheViewModel)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage());
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    EditorStateManager &store = *f.editor.store();
    FloatingAnnotationToolbar &palette = view.palette();
    EditorSidePanelView &side = view.sidePanel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return side.isVisible() && palette.isVisible(); }));
    EXPECT_GE(side.width(), EditorSidePanelView::minimumWidth);
    EXPECT_LE(side.width(), EditorSidePanelView::maximumWidth);
    // The palette above the canvas, the panel on its right.
    EXPECT_LT(palette.mapTo(&view, QPoint(0, palette.height())).y(), container.mapTo(&view, QPoint(0, 0)).y() + 1);
    EXPECT_GE(side.mapTo(&view, QPoint(0, 0)).x(), container.mapTo(&view, QPoint(container.width(), 0)).x());

    // The palette's tools are the view model's palette.
    palette.toolButton(ToolType::rectangle)->click();
    // Clicking a palette button changes the tool in the view model's style manager.
    EXPECT_EQ(viewModel.styleManager().activeToolType(), ToolType::rectangle);

    // With a region selected the palette offers Delete, which deletes it.
    EffectAnnotation region;
    region.rect = {40, 40, 100, 60};
    // A region added straight to the store is not selected, so no Delete button shows yet.
    store.updateEffects({region});
    EXPECT_FALSE(palette.deleteButton()->isVisible());
    // The selection is set both in the annotation manager and in the editing view state pushed
    // through setUiState.
    viewModel.annotationManager().setSelectedEffectId(region.id);
    EditorViewState selected = viewModel.uiState().as<EditorUiState::Editing>()->viewState;
    selected.selectionState = EffectSelection {region.id};
    viewModel.setUiState(EditorUiState::editing(selected));
    ASSERT_TRUE(waitUntil([&] { return palette.deleteButton()->isVisible(); }));
    palette.deleteButton()->click();
    // Checked without waiting, so the Delete click removes the region synchronously.
    EXPECT_TRUE(store.state().list<EffectAnnotation>().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !palette.deleteButton()->isVisible(); }));

    // The side panel goes and comes back with the view model's toggle.
    viewModel.dispatch(EditorActions::ToggleSidePanel {});
    EXPECT_TRUE(waitUntil([&] { return !side.isVisible(); }));
    viewModel.dispatch(EditorActions::ToggleSidePanel {});
    EXPECT_TRUE(waitUntil([&] { return side.isVisible(); }));
}
