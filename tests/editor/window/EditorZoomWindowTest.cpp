// The zoom as the editor window shows it, at the screen's own pixel density:
// these tests also run on a screen scaled 2x (see CMakeLists.txt).
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/rendering/PreviewRenderer.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorToolbar.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorZoom.h"
#include "editor/window/ZoomIndicator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include "EditorWindowFixture.h"

#include <QApplication>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

constexpr quint32 keyEqual = '=';

// The ratio this run's screen was set up with.
double expectedRatio()
{
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
}

// One pixel black, the next white, in both directions.
QImage checkerboard(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    return picture;
}

// A wheel turn over the canvas, as a touchpad or a wheel sends it. Qt hands
// a wheel event the canvas leaves on to the scroll area's view, but only one
// that came from the window system: a made one goes there directly.
void wheel(CanvasView &canvas, QPoint angle, QPoint pixels = {}, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget *view = canvas.parentWidget();
    const QPointF at = canvas.mapTo(view, QPointF(canvas.width() / 2.0, canvas.height() / 2.0));
    QWheelEvent event(at, view->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

void ctrlWheel(CanvasView &canvas, QPoint angle, QPoint pixels = {})
{
    wheel(canvas, angle, pixels);
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

} // namespace

// The badge that comes up with the window reads the scale the picture is
// shown at, as the toolbar does, not the one from before the first layout.
TEST(EditorZoomWindow, TheOpeningBadgeReadsTheScaleShown)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return container.fitScale() < 0.5; }));
    const QString fitText = EditorZoom::percentText(container.shownScale());
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), fitText);
    EXPECT_EQ(view.zoomIndicator().text(), fitText);

    // And it goes on following the keys: actual size reads 100 %.
    SyntheticInput input;
    input.chord({SyntheticInput::controlL, '1'});
    ASSERT_TRUE(waitUntil([&] { return near(container.shownScale(), 1.0); }));
    EXPECT_EQ(view.zoomIndicator().text(), QStringLiteral("100%"));
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), QStringLiteral("100%"));
}

TEST(EditorZoomWindow, PercentageIsDevicePixelsPerImagePixel)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_DOUBLE_EQ(container.devicePixelRatioF(), expectedRatio());
    const double ratio = container.devicePixelRatioF();
    ASSERT_TRUE(waitUntil([&] { return container.fitScale() < 0.5; }));
    SyntheticInput input;

    // Actual size: one image pixel per device pixel, read as 100 %.
    input.chord({SyntheticInput::controlL, '1'});
    ASSERT_TRUE(waitUntil([&] { return near(container.canvas().scale(), 1.0 / ratio); }));
    EXPECT_DOUBLE_EQ(container.shownScale(), 1.0);
    EXPECT_EQ(view.zoomIndicator().text(), QStringLiteral("100%"));
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), QStringLiteral("100%"));

    // A step in from there reads 125 %, and the fit reads its real scale.
    input.chord({SyntheticInput::controlL, keyEqual});
    ASSERT_TRUE(waitUntil([&] { return near(container.shownScale(), 1.25); }));
    EXPECT_EQ(view.zoomIndicator().text(), QStringLiteral("125%"));
    input.chord({SyntheticInput::controlL, '0'});
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == 1.0; }));
    const QString fitText = QString::number(int(container.fitScale() * ratio * 100 + 1e-6)) + QLatin1Char('%');
    EXPECT_EQ(view.zoomIndicator().text(), fitText);
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), fitText);
}

TEST(EditorZoomWindow, SmallPictureOpensAtItsRealPixels)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({400, 300})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    const double ratio = container.devicePixelRatioF();
    ASSERT_TRUE(waitUntil([&] { return container.canvas().width() > 0 && container.fitScale() > 0; }));
    EXPECT_DOUBLE_EQ(container.shownScale(), 1.0);
    EXPECT_EQ(container.canvas().size(), QSize(qRound(400 / ratio), qRound(300 / ratio)));
    EXPECT_EQ(view.toolbar().zoomPercentButton()->text(), QStringLiteral("100%"));
    // The preview holds the picture's own pixels, not an enlargement.
    EXPECT_EQ(f.editor.store()->renderer().screenshotLayer().size(), QSize(400, 300));
}

TEST(EditorZoomWindow, LargeCaptureReachesFourTimesItsPixels)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({6000, 4000})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return container.fitScale() < 0.25; }));
    // Thirty notches in: far past any limit.
    ctrlWheel(container.canvas(), {0, 30 * 120});
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == view.viewModel().maximumZoom(); }));
    EXPECT_NEAR(container.shownScale(), 4.0, 1e-6);
    EXPECT_EQ(view.zoomIndicator().text(), QStringLiteral("400%"));
    // And out again: the lower limit holds.
    ctrlWheel(container.canvas(), {0, -60 * 120});
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == EditorZoom::minimum; }));
}

TEST(EditorZoomWindow, TouchpadStepsAddUpToZoomSteps)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({2400, 1500})));
    EditorView &view = *f.editor.view();
    CanvasView &canvas = view.canvasContainer().canvas();
    ASSERT_EQ(view.zoomLevel(), 1.0);

    // Ten smooth steps of a fifth of a notch: two steps in.
    for (int i = 0; i < 10; ++i)
        ctrlWheel(canvas, {0, 24}, {0, 6});
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25 * 1.25);
    // Travel in the other direction starts afresh: half a notch back is
    // nothing yet, the other half is a step out.
    ctrlWheel(canvas, {0, -60});
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25 * 1.25);
    ctrlWheel(canvas, {0, -60});
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.25);
    // A device that reports pixels only.
    for (int i = 0; i < 4; ++i)
        ctrlWheel(canvas, {}, {0, -30});
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.0);
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    wheel(canvas, {0, 120 * 3}, {}, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.0);
}

TEST(EditorZoomWindow, MagnifiedPixelsStaySquare)
{
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.openImage(checkerboard({120, 90})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    ASSERT_TRUE(waitUntil([&] { return near(container.shownScale(), 1.0); }));
    ctrlWheel(container.canvas(), {0, 30 * 120});
    ASSERT_TRUE(waitUntil([&] { return near(container.shownScale(), 4.0); }));

    // Each picture pixel is a block of 4x4 device pixels of its own colour:
    // nothing in between black and white.
    const QImage shown = container.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), 400);
    int blended = 0;
    for (int y = 8; y < 360; ++y)
        for (int x = 8; x < 400; ++x) {
            const int grey = qGray(shown.pixel(x, y));
            blended += grey > 16 && grey < 240;
        }
    EXPECT_EQ(blended, 0);
    // And the blocks are where the pixels are: (10, 10) is black, (11, 10) white.
    EXPECT_LT(qGray(shown.pixel(10 * 4 + 2, 10 * 4 + 2)), 16);
    EXPECT_GT(qGray(shown.pixel(11 * 4 + 2, 10 * 4 + 2)), 240);
}

TEST(EditorZoomWindow, ResizeWhileZoomedRendersOnce)
{
    Fixture f;
    // Large enough that the zoomed preview stays below real pixels.
    ASSERT_NO_FATAL_FAILURE(f.openImage(screenshot({4800, 3000})));
    EditorView &view = *f.editor.view();
    ZoomableCanvasContainer &container = view.canvasContainer();
    EditorStateManager &store = *f.editor.store();
    container.setZoomLevel(1.5);
    ASSERT_TRUE(waitUntil([&] { return view.zoomLevel() == 1.5; }));
    const double scale = container.canvas().scale();
    const int before = store.renderer().rebuilds().screenshot;

    QWidget &window = *f.editor.panel();
    window.resize(window.size() + QSize(160, 100));
    ASSERT_TRUE(waitUntil([&] { return container.canvas().scale() > scale + 1e-6; }));
    QApplication::processEvents();
    // The preview was made once, at the scale the canvas now shows.
    EXPECT_EQ(store.renderer().rebuilds().screenshot, before + 1);
    EXPECT_DOUBLE_EQ(store.renderer().scaleFactor(), container.canvas().scale());
    EXPECT_DOUBLE_EQ(view.zoomLevel(), 1.5);
}
