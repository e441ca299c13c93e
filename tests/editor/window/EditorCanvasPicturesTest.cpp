/*
 * Checks the editor window's canvas drawing end to end, through a Fixture that opens a picture in
 * a real editor window. A shared document puts annotations of each kind on an 800 x 500 screenshot
 * with padding and a blue background. The tests load it into the state store and set selection,
 * hover, tool previews, snap guides and zoom through the view model. They wait for the container
 * to reach the zoom, then grab widgets and compare them with golden pictures or sampled colours.
 * The last test calls changedArea directly to check partial repaints.
 */
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/AnnotationStyleManager.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/StyleDropdownButton.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/InPlaceTextEditing.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "settings/ExportSettings.h"
#include "support/GoldenPicture.h"
#include "support/LogRecorder.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include "EditorWindowFixture.h"

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

EditorState annotatedDocument()
{
    // Annotation positions below are in document coordinates; padding and background frame the
    // picture on the canvas.
    EditorState state = EditorState::fromImage(screenshot({800, 500}), {});
    state.canvas.padding = 40;
    state.canvas.background = BackgroundStyle::solid(Color::systemBlue());
    EffectAnnotation blur;
    blur.rect = {460, 60, 200, 90};
    blur.style.mode = ObfuscateMode::pixelate;
    blur.style.intensity = 20;
    state.list<EffectAnnotation>() = {blur};
    ArrowAnnotation arrow;
    arrow.startPoint = {80, 420};
    arrow.endPoint = {300, 220};
    state.list<ArrowAnnotation>() = {arrow};
    ShapeAnnotation box;
    box.rect = {420, 260, 240, 150};
    // The copy keeps box's id, so ring gets a fresh one to stay a distinct shape.
    ShapeAnnotation ring = box;
    ring.id = QUuid::createUuid();
    ring.shapeType = ShapeType::ellipse;
    ring.rect = {120, 60, 180, 120};
    state.list<ShapeAnnotation>() = {box, ring};
    LineAnnotation line;
    line.startPoint = {60, 470};
    line.endPoint = {740, 470};
    state.list<LineAnnotation>() = {line};
    CounterAnnotation counter;
    counter.position = {700, 220};
    state.list<CounterAnnotation>() = {counter};
    TextAnnotation text;
    text.position = {330, 40};
    text.text = QStringLiteral("Look here");
    state.list<TextAnnotation>() = {text};
    return state;
}

} // namespace

TEST(EditorWindow, DrawsEveryAnnotationKindAtEachZoomOnLightAndDarkDesktops)
{
    // The palette is application-wide, so the original is saved here and put back after both
    // passes.
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = original;
        // Only the dark pass overrides colours; the light pass uses the original palette
        // unchanged.
        if (dark) {
            palette.setColor(QPalette::Window, QColor(40, 40, 44));
            palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
            palette.setColor(QPalette::Base, QColor(28, 28, 30));
            palette.setColor(QPalette::Text, QColor(230, 230, 230));
            palette.setColor(QPalette::Button, QColor(58, 58, 62));
            palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        }
        QApplication::setPalette(palette);
        // A new fixture for each pass, created after setPalette, so the window starts under that
        // pass's palette.
        Fixture f;
        ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({800, 500})));
        f.editor.store()->setState(annotatedDocument());
        ZoomableCanvasContainer &container = f.editor.view()->canvasContainer();
        for (const double zoom : {0.5, 1.0, 2.0}) {
            container.setZoomLevel(zoom);
            // Centres the view on the canvas, so the sampled arrow point lies in the visible part
            // even at 2x.
            container.ensureVisible(container.canvas().width() / 2, container.canvas().height() / 2,
                container.width() / 2, container.height() / 2);
            // Lets the new zoom and scroll position take effect and repaint before the grab.
            QApplication::processEvents();
            const QImage window = f.editor.panel()->grab().toImage();
            // Names run from editor-light-zoom-50 to editor-dark-zoom-200, with the zoom given as
            // a whole percentage.
            writeForInspection(window,
                QStringLiteral("editor-%1-zoom-%2").arg(dark ? "dark" : "light").arg(int(zoom * 100)));
            // Around a picture smaller than the room lies the window's
            // colour, never the white of a text field a screenshot's white
            // edges would melt into.
            if (zoom == 0.5) {
                // Mapped into panel coordinates because the grab is of the whole panel, not of the
                // container.
                const QPoint corner = container.mapTo(f.editor.panel(), QPoint(4, 4));
                EXPECT_EQ(window.pixelColor(corner), palette.color(QPalette::Window)) << dark;
            }
            // The pixelation shows through the preview, the arrow over it in red.
            const QImage canvas = container.canvas().grab().toImage();
            // (190, 320) is the midpoint of the arrow from (80, 420) to (300, 220). viewPointAt
            // turns it into canvas pixels for the grab at the current zoom.
            const QPointF arrowMiddle = container.canvas().viewPointAt({190, 320});
            const QColor arrowColor = canvas.pixelColor(arrowMiddle.toPoint());
            // Loose bounds: a high red value and a low green value identify red whatever the
            // antialiasing or exact shade.
            EXPECT_GT(arrowColor.red(), 180) << zoom;
            EXPECT_LT(arrowColor.green(), 90) << zoom;
        }
    }
    QApplication::setPalette(original);
}

TEST(EditorWindow, DrawsPreviewsSelectionChromeAndSnapGuidesAsTheGoldenPictures)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({800, 500})));
    EditorStateManager &store = *f.editor.store();
    store.setState(annotatedDocument());
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    // The case lambdas capture this reference and read annotation ids from it when they run, after
    // the store holds the document.
    const EditorState &document = store.state();

    ArrowAnnotation drawn;
    drawn.startPoint = {500, 440};
    drawn.endPoint = {720, 330};
    ShapeAnnotation sketched;
    sketched.shapeType = ShapeType::ellipse;
    sketched.rect = {560, 380, 150, 70};
    struct Case {
        const char *name;
        std::vector<double> zooms;
        // set fills a default EditorViewState, so no selection, hover or tool state carries over
        // from the previous case.
        std::function<void(EditorViewState &)> set;
    };
    const std::vector<Case> cases = {
        {"region-selected-arrow-drawn-guides", {0.5, 1.0, 2.0},
            [&](EditorViewState &v) {
                v.selectionState = EffectSelection {document.list<EffectAnnotation>()[0].id};
                ArrowToolState arrow;
                arrow.previewArrow = drawn;
                v.toolState = ToolState(arrow);
                v.snapGuides = {{SnapGuide::Orientation::vertical, 420, SnapGuide::Type::edge},
                    {SnapGuide::Orientation::horizontal, 335, SnapGuide::Type::center}};
                v.hover.of<TextAnnotation>() = document.list<TextAnnotation>()[0].id;
                // Hover is kept for each annotation kind: here the text hover holds an id while
                // the effect hover holds a handle, both at once.
                v.hover.of<EffectAnnotation>() = HandlePosition::bottomRight;
            }},
        {"shape-selected", {1.0},
            [&](EditorViewState &v) { v.selectionState = ShapeSelection {document.list<ShapeAnnotation>()[0].id}; }},
        {"arrow-selected", {1.0},
            [&](EditorViewState &v) {
                v.selectionState = ArrowSelection {document.list<ArrowAnnotation>()[0].id};
                v.hover.of<ArrowAnnotation>() = ArrowHandlePosition::end;
            }},
        {"counter-selected", {2.0},
            [&](EditorViewState &v) {
                v.selectionState = CounterSelection {document.list<CounterAnnotation>()[0].id};
                v.hover.of<CounterAnnotation>() = 1;
            }},
        {"line-selected-ellipse-drawn", {1.0},
            [&](EditorViewState &v) {
                v.selectionState = LineSelection {document.list<LineAnnotation>()[0].id};
                ShapeToolState shape;
                shape.previewShape = sketched;
                v.toolState = ToolState(shape);
            }},
        {"text-selected", {1.0},
            [&](EditorViewState &v) {
                v.selectionState
                    = TextSelection {document.list<TextAnnotation>()[0].id, TextInteractionMode::selected()};
            }},
        {"text-editing", {1.0},
            [&](EditorViewState &v) {
                // As a double click starts it: the palette takes the text's
                // style and the editor over it shows its content.
                viewModel.styleManager().setTextStyle(document.list<TextAnnotation>()[0].style);
                // Unlike the other cases, this one changes the view model itself, so the text
                // style stays set for the cases after it.
                viewModel.setEditingTextContent(document.list<TextAnnotation>()[0].text);
                v.selectionState = TextSelection {document.list<TextAnnotation>()[0].id,
                    TextInteractionMode::editing(document.list<TextAnnotation>()[0].text)};
            }},
        // The text moved, with a frame where it stood, and a rectangle
        // drawn over it.
        {"text-moving-rectangle-drawn", {1.0},
            [&](EditorViewState &v) {
                const TextAnnotation &text = document.list<TextAnnotation>()[0];
                TextAnnotation stood = text;
                stood.position = {470, 170};
                // moving takes an offset and a copy of the annotation; the copy sits at (470, 170)
                // while the document's text stays at (330, 40).
                v.selectionState = TextSelection {text.id, TextInteractionMode::moving({0, 0}, stood)};
                ShapeToolState shape;
                shape.previewShape = sketched;
                // previewShape holds a copy of sketched, so these edits leave sketched an ellipse
                // for the line case.
                shape.previewShape->shapeType = ShapeType::rectangle;
                shape.previewShape->rect = {480, 300, 220, 120};
                shape.previewShape->style.lineWidth = 7;
                v.toolState = ToolState(shape);
            }},
    };
    for (const Case &c : cases) {
        EditorViewState state;
        c.set(state);
        for (const double zoom : c.zooms) {
            // The same view state is reused for each zoom of a case; only zoomLevel changes.
            state.zoomLevel = zoom;
            viewModel.setUiState(EditorUiState::editing(state));
            // The container may take the new zoom after setUiState returns, so the test waits for
            // it before grabbing.
            ASSERT_TRUE(waitUntil([&] { return container.zoomLevel() == zoom; }));
            const QImage canvas = container.canvas().grab().toImage();
            // For example canvas-shape-selected-zoom-100; zoom 0.5 becomes 50.
            const QString name = QStringLiteral("canvas-%1-zoom-%2").arg(QLatin1String(c.name)).arg(int(zoom * 100));
            // Text is laid out by the machine's fonts: a few pixels of glyph
            // edges may differ.
            EXPECT_TRUE(matchesGolden(canvas, QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400));
        }
    }
}

// Without text, whose glyphs follow the machine's fonts, the canvas is
// compared pixel for pixel: a handle filled or not, a mark missing or drawn
// in another order shows.
TEST(EditorWindow, DrawsEachKindsMarksPixelForPixelAsTheGoldenPictures)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({800, 500})));
    EditorStateManager &store = *f.editor.store();
    EditorState drawing = annotatedDocument();
    // drawing is kept as a value, because setState(drawing) later resets the document to it after
    // the spotlight drag.
    drawing.list<CounterAnnotation>().clear();
    drawing.list<TextAnnotation>().clear();
    store.setState(drawing);
    // After that reset, ids are read from store.state() again rather than through this reference.
    const EditorState &document = store.state();
    EditorView &view = *f.editor.view();
    EditorViewModel &viewModel = view.viewModel();
    ZoomableCanvasContainer &container = view.canvasContainer();
    CanvasView &canvas = container.canvas();
    SyntheticInput input;
    // Maps a document point to a canvas view point and then to a screen point, so synthetic
    // pointer input goes through the window system.
    const auto pointAt = [&](QPointF image) { return screenPoint(canvas, canvas.viewPointAt(image)); };
    const auto show = [&](EditorViewState state, double zoom) {
        state.zoomLevel = zoom;
        viewModel.setUiState(EditorUiState::editing(state));
        // Returns whether the container reached the zoom, so the caller can ASSERT on it.
        return waitUntil([&] { return container.zoomLevel() == zoom; });
    };
    const auto matches = [&](const char *name, double zoom) {
        // Flushes repaints left pending by pointer moves or state changes before the grab.
        QApplication::processEvents();
        return matchesGolden(canvas.grab().toImage(), QStringLiteral(FRAMELARK_GOLDEN_DIR),
            QStringLiteral("canvas-%1-zoom-%2").arg(QLatin1String(name)).arg(int(zoom * 100)), 0, 0);
    };

    // The arrow selected, its end's handle hovered, while a line is drawn
    // in dashes of the same length in view pixels at every zoom.
    EditorViewState state;
    state.selectionState = ArrowSelection {document.list<ArrowAnnotation>()[0].id};
    state.hover.of<ArrowAnnotation>() = ArrowHandlePosition::end;
    LineToolState line;
    // previewLine is filled first, so its fields can be set through -> below.
    line.previewLine = LineAnnotation {};
    line.previewLine->startPoint = {100, 100};
    line.previewLine->endPoint = {400, 380};
    state.toolState = ToolState(line);
    // The line's dashes are expected to look the same in view pixels at 1x and at 2x.
    for (const double zoom : {1.0, 2.0}) {
        ASSERT_TRUE(show(state, zoom));
        EXPECT_TRUE(matches("arrow-selected-line-drawn", zoom));
    }

    // The line selected while a rectangle is drawn.
    state = {};
    state.selectionState = LineSelection {document.list<LineAnnotation>()[0].id};
    ShapeToolState shape;
    shape.previewShape = ShapeAnnotation {};
    shape.previewShape->rect = {480, 300, 220, 120};
    shape.previewShape->style.lineWidth = 7;
    state.toolState = ToolState(shape);
    ASSERT_TRUE(show(state, 1.0));
    EXPECT_TRUE(matches("line-selected-rectangle-drawn", 1.0));

    // A spotlight being drawn dims everything around it at once, its
    // outline over the dimming.
    ASSERT_TRUE(show({}, 1.0));
    // The spotlight tool is chosen by dispatching an action, so the drag below goes through the
    // tool's real input handling.
    viewModel.dispatch(EditorActions::SelectTool {ToolType::spotlight});
    AnnotationManager &effects = viewModel.annotationManager();
    input.moveTo(pointAt({100, 200}));
    input.buttonDown();
    // Four equal steps from (100, 200) to (260, 330), so the preview grows over several events.
    for (int i = 1; i <= 4; ++i)
        input.moveTo(pointAt(QPointF(100, 200) + QPointF(160, 130) * i / 4.0));
    // Waits until the preview is wider than 150 document units, close to the full 160, before
    // grabbing.
    ASSERT_TRUE(waitUntil([&] { return effects.previewEffect() && effects.previewEffect()->rect.width > 150; }));
    EXPECT_TRUE(matches("spotlight-drawn", 1.0));
    input.buttonUp();
    // Waiting for the preview to clear keeps it out of the next step.
    ASSERT_TRUE(waitUntil([&] { return !effects.previewEffect(); }));

    // The handle of the selected rectangle under the pointer is filled.
    store.setState(drawing);
    viewModel.dispatch(EditorActions::SelectTool {ToolType::select});
    state = {};
    state.selectionState = ShapeSelection {store.state().list<ShapeAnnotation>()[0].id};
    ASSERT_TRUE(show(state, 1.0));
    // (420, 260) is the top-left corner of box, whose handle the pointer now covers.
    input.moveTo(pointAt({420, 260}));
    // A cursor other than the arrow shows the hover was taken up, so the grab includes the filled
    // handle.
    ASSERT_TRUE(waitUntil([&] { return canvas.cursor().shape() != Qt::ArrowCursor; }));
    EXPECT_TRUE(matches("shape-selected-handle-hovered", 1.0));
}

TEST(EditorWindow, AMovedArrowOrEffectRepaintsOnlyWhereItWasAndIs)
{
    Fixture f;
    // A 1200 x 800 picture, so a small arrow's area stays well under a quarter of the canvas.
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({1200, 800})));
    CanvasView &canvas = f.editor.view()->canvasContainer().canvas();
    const EditorState before = f.editor.store()->state();
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 100};
    arrow.endPoint = {200, 150};
    EditorState withArrow = before;
    withArrow.list<ArrowAnnotation>() = {arrow};
    EditorState moved = withArrow;
    moved.list<ArrowAnnotation>()[0].endPoint = {300, 180};

    // changedArea returns an optional area in view coordinates: empty when nothing changed, and
    // absent when the whole canvas must be repainted.
    const auto area = canvas.changedArea(withArrow, moved);
    ASSERT_TRUE(area && !area->isEmpty());
    // Both the old end and the new end must be covered, as well as the unchanged start of the
    // arrow.
    for (const QPointF end : {QPointF(200, 150), QPointF(300, 180), QPointF(100, 100)})
        EXPECT_TRUE(area->contains(canvas.viewPointAt(end))) << end.x();
    // (900, 600) is far from both positions of the arrow.
    EXPECT_FALSE(area->contains(canvas.viewPointAt({900, 600})));
    // Checks that the area is bounded and is not the whole widget.
    EXPECT_LT(area->width() * area->height(), canvas.width() * canvas.height() / 4);

    EXPECT_TRUE(canvas.changedArea(withArrow, withArrow)->isEmpty());
    EditorState padded = withArrow;
    padded.canvas.padding = 30;
    EXPECT_FALSE(canvas.changedArea(withArrow, padded)); // the whole canvas moves
    EditorState typed = withArrow;
    typed.list<TextAnnotation>() = {TextAnnotation {}};
    // Adding a text annotation also gives no area, which means a full repaint.
    EXPECT_FALSE(canvas.changedArea(withArrow, typed));

    EffectAnnotation blur;
    blur.rect = {600, 400, 200, 100};
    EditorState blurred = withArrow;
    blurred.list<EffectAnnotation>() = {blur};
    // An added effect gives an area around its rectangle, whose centre is (700, 450), and not
    // around the unchanged arrow at (150, 120).
    const auto blurArea = canvas.changedArea(withArrow, blurred);
    ASSERT_TRUE(blurArea);
    EXPECT_TRUE(blurArea->contains(canvas.viewPointAt({700, 450})));
    EXPECT_FALSE(blurArea->contains(canvas.viewPointAt({150, 120})));
}
