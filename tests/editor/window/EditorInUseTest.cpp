// The editor as a person uses it: real windows on the test's own X server,
// the keyboard and the pointer driven through XTest, and after each gesture
// a check that the next one still works.

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QScreen>

using namespace framelark;
using namespace framelark::test;

namespace {

// What the X server shows at a point of a widget now, repaints included.
QColor shownAt(const QWidget &widget, QPointF local)
{
    const QPoint at = widget.mapToGlobal(local.toPoint());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Moves the pointer to an image point of the canvas.
void pointAt(SyntheticInput &input, const CanvasView &canvas, QPointF imagePoint)
{
    input.moveTo(screenPoint(canvas, canvas.viewPointAt(imagePoint)));
}

// Drags with the left button in six steps, between two image points.
void dragOnCanvas(SyntheticInput &input, const CanvasView &canvas, QPointF from, QPointF to)
{
    pointAt(input, canvas, from);
    input.buttonDown();
    for (int i = 1; i <= 6; ++i)
        pointAt(input, canvas, from + (to - from) * i / 6.0);
    input.buttonUp();
}

QImage white(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

TEST(EditorInUse, ASpotlightDimsThePictureOnScreenWhileDrawnAndOnceAdded)
{
    Fixture f;
    f.openImage(white({800, 500}));
    EditorView &view = *f.editor.view();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    const QPointF far = canvas.viewPointAt({700, 420});
    ASSERT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));

    view.styleManager().setActiveToolType(ToolType::spotlight);
    // While the spot is drawn, the picture around it dims already.
    input.moveTo(screenPoint(canvas, canvas.viewPointAt({100, 100})));
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        input.moveTo(screenPoint(canvas, canvas.viewPointAt(QPointF(100, 100) + QPointF(40, 30) * i)));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() < 200; }));

    // Undone, the whole picture is bright again.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return shownAt(canvas, far).lightness() > 240; }));
    f.editor.panel()->grab().save(shotPath(QStringLiteral("editor-spotlight-undone.png")));
}

TEST(EditorInUse, EscapeWithTheButtonHeldPutsTheArrowBackAndKeepsTheWindow)
{
    Fixture f;
    f.openImage(white({800, 500}));
    EditorView &view = *f.editor.view();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    ArrowAnnotation arrow;
    arrow.startPoint = {100, 300};
    arrow.endPoint = {400, 300};
    store.updateArrows({arrow});
    const EditorState before = store.state();

    // Moving the arrow, then Escape before letting go.
    pointAt(input, canvas, {250, 300});
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        pointAt(input, canvas, {250.0 + 20 * i, 300.0 - 30 * i});
    ASSERT_TRUE(waitUntil([&] { return store.state().arrows.first().startPoint != arrow.startPoint; }));
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return store.state() == before; }));
    pointAt(input, canvas, {400, 100});
    input.buttonUp();
    input.sync(100);
    EXPECT_EQ(store.state(), before);
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_FALSE(f.editor.sheet());
    EXPECT_TRUE(f.editor.isEditorVisible());

    // Drawing a new arrow and Escape: nothing is added.
    view.styleManager().setActiveToolType(ToolType::arrow);
    pointAt(input, canvas, {100, 100});
    input.buttonDown();
    for (int i = 1; i <= 4; ++i)
        pointAt(input, canvas, {100.0 + 50 * i, 100.0 + 10 * i});
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().previewArrow().has_value(); }));
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !view.viewModel().previewArrow(); }));
    input.buttonUp();
    input.sync(100);
    EXPECT_EQ(store.state(), before);
    EXPECT_FALSE(f.editor.sheet());

    // The keys go on working: Ctrl+Z takes the arrow itself away, and
    // Escape with nothing held asks about closing as before.
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().arrows.isEmpty(); }));
    input.chord({SyntheticInput::controlL, SyntheticInput::shiftL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().arrows.size() == 1; }));
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([&] { return f.editor.sheet() && f.editor.sheet()->isVisible(); }));
}

TEST(EditorInUse, ResizingARegionWithTheArrowToolIsOneStepAndUndoTakesItBackAlone)
{
    Fixture f;
    f.openImage(white({800, 500}));
    EditorView &view = *f.editor.view();
    CanvasView &canvas = view.canvasContainer().canvas();
    EditorStateManager &store = *f.editor.store();
    SyntheticInput input;
    EffectAnnotation region;
    region.effectType = EffectType::highlight;
    region.rect = {100, 100, 200, 100};
    region.style.highlightColor = Color::systemYellow();
    region.style.highlightOpacity = 0.35;
    store.updateEffects({region});

    view.styleManager().setActiveToolType(ToolType::arrow);
    dragOnCanvas(input, canvas, {200, 150}, {200, 150}); // a click selects it
    ASSERT_TRUE(waitUntil([&] { return view.viewModel().annotationManager().selectedEffectId() == region.id; }));
    view.styleManager().setActiveToolType(ToolType::arrow);
    dragOnCanvas(input, canvas, {300, 200}, {360, 260}); // its bottom-right handle
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.first().rect.width > 250 && !store.isInteractiveDrag(); }));
    const Rect resized = store.state().effects.first().rect;
    EXPECT_TRUE(store.state().arrows.isEmpty());

    // An arrow after it is a step of its own.
    dragOnCanvas(input, canvas, {500, 400}, {700, 300});
    ASSERT_TRUE(waitUntil([&] { return store.state().arrows.size() == 1; }));
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().arrows.isEmpty(); }));
    input.sync(50);
    EXPECT_EQ(store.state().effects.first().rect, resized);
    input.chord({SyntheticInput::controlL, 'z'});
    ASSERT_TRUE(waitUntil([&] { return store.state().effects.first().rect == region.rect; }));
    EXPECT_EQ(store.state().effects.size(), 1);
}
