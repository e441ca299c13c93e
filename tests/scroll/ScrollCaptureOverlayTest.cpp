// The scrolling capture's windows: the overlay around the region, the live
// preview card and the Done / Cancel bar, on a real X server.

#include "platform/FakeGlobalHotKeys.h"
#include "platform/FakeScreens.h"
#include "platform/QtPrinters.h"
#include "platform/X11GlobalHotKeys.h"
#include "platform/X11Screens.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollCaptureLivePreviewPanel.h"
#include "scroll/ScrollCaptureLivePreviewView.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCaptureStyle.h"
#include "support/DocumentPicture.h"
#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace framelark;
using framelark::test::SyntheticInput;
using framelark::test::testTempDir;
using framelark::test::waitUntil;

namespace {

QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString shotPath(const QString &name)
{
    return QDir(qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir())).filePath(name);
}

ScreenInfo screenOf(QRect geometry, DisplayID id = 1)
{
    return {id, QStringLiteral("screen-%1").arg(id), geometry, geometry, 1, id == 1};
}

} // namespace

// Frames are taken from the screen with whatever covers the region, so the
// decorations must stay outside it in every state and wherever the region is.
TEST(ScrollCaptureOverlayView, decorationsNeverCoverTheRegion)
{
    struct Case {
        const char *name;
        Rect region;
    };
    const Case cases[] = {
        {"middle", {600, 300, 700, 400}},
        {"narrow", {900, 400, 80, 300}},
        {"at the top", {300, 0, 800, 500}},
        {"at the bottom", {300, 700, 800, 380}},
        {"left edge", {0, 200, 500, 500}},
        {"right edge", {1500, 200, 420, 500}},
        {"whole screen", {0, 0, 1920, 1080}},
        {"past the corner", {1700, 900, 600, 600}},
    };
    using D = ScrollOverlayDirection;
    for (const Case &c : cases) {
        for (const D direction : {D::down, D::up, D::paused}) {
            for (const bool warning : {false, true}) {
                for (const bool badgeLeft : {false, true}) {
                    ScrollCaptureOverlayView view;
                    view.resize(1920, 1080);
                    view.setCaptureRect(c.region);
                    view.setCapturing(true);
                    view.setScrollDirection(direction);
                    view.setShowWarning(warning);
                    view.setDirectionBadgeOnLeft(badgeLeft);
                    if (warning && direction == D::paused)
                        view.setNotice(QStringLiteral("Stitched image too large (123px). Consider capturing in sections."));
                    const QRegion drawn = view.decorations();
                    EXPECT_FALSE(drawn.intersects(c.region.toQRectF().toAlignedRect())) << c.name;
                    if (c.region.width < 1920) {
                        EXPECT_FALSE(drawn.isEmpty()) << c.name;
                    }
                }
            }
        }
    }

    // A region on another screen: nothing at all.
    ScrollCaptureOverlayView view;
    view.resize(1920, 1080);
    view.setScreenOrigin({1920, 0});
    view.setCaptureRect({100, 100, 400, 400});
    view.setCapturing(true);
    EXPECT_TRUE(view.decorations().isEmpty());
}

TEST(ScrollCaptureOverlayView, thePulseRunsOnceRoundInTwoSeconds)
{
    ScrollCaptureOverlayView view;
    view.startPulseAnimation();
    EXPECT_TRUE(view.isPulsing());
    for (int i = 0; i < 59; ++i)
        view.advancePulse();
    EXPECT_NEAR(view.pulsePhase(), 59 * M_PI / 30, 1e-9);
    view.advancePulse();
    view.advancePulse();
    // Past a full turn the phase starts again, a small step in.
    EXPECT_NEAR(view.pulsePhase(), M_PI / 30, 1e-9);
    view.stopPulseAnimation();
    EXPECT_FALSE(view.isPulsing());
    EXPECT_EQ(view.pulsePhase(), 0);
}

TEST(ScrollCaptureOverlayManager, showsOnePanelPerScreenAndTheirDrawingsStayOffTheRegion)
{
    const QRect place(300, 200, 700, 500);
    test::PatternWindow window(place, test::documentPicture(place.size(), 4));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(place) == window.picture(); }));

    X11Screens xScreens;
    const ScreenInfo real = *xScreens.primary();
    // A second screen to the right that the X server does not have.
    FakeScreens screens({real, screenOf(QRect(real.logicalGeometry.right() + 1, 0, 800, 600), 2)});
    ScrollCaptureOverlayManager manager(screens);
    const Rect region {400, 300, 500, 300};
    manager.showOverlay(region);
    manager.showOverlay(region);
    ASSERT_EQ(manager.panels().size(), 2);
    ASSERT_NE(manager.livePreviewPanel(), nullptr);
    // The region's screen shows its decorations; the other has nothing to draw.
    EXPECT_TRUE(waitUntil([&] { return manager.panels()[0]->isVisible(); }));
    EXPECT_FALSE(manager.panels()[1]->isVisible());
    EXPECT_TRUE(manager.panels()[0]->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

    // The frame's corner mark shows on the screen; inside, the region is the
    // window underneath, pixel for pixel.
    const QPoint corner(int(region.x) - 3, int(region.y) - 3);
    EXPECT_TRUE(waitUntil([&] {
        return grabScreen(QRect(corner, QSize(1, 1))).pixelColor(0, 0) == ScrollCaptureStyle::cyan();
    })) << grabScreen(QRect(corner, QSize(1, 1))).pixelColor(0, 0).name().toStdString();
    const QRect inside = region.toQRectF().toAlignedRect();
    EXPECT_EQ(grabScreen(inside), window.picture().copy(inside.translated(-place.topLeft())));

    manager.updateDirection(ScrollOverlayDirection::up);
    manager.updateWarning(true);
    QTest::qWait(100);
    EXPECT_EQ(grabScreen(inside), window.picture().copy(inside.translated(-place.topLeft())));

    manager.hideOverlay();
    EXPECT_TRUE(manager.panels().isEmpty());
    EXPECT_EQ(manager.livePreviewPanel(), nullptr);
    // Nothing shown: updates and another hide change nothing.
    manager.updateProgress(0.5);
    manager.updateDirection(ScrollOverlayDirection::paused);
    manager.updateWarning(true);
    manager.updateLivePreview(QImage(10, 10, QImage::Format_RGB32), 0.5, 10);
    manager.hideOverlay();
    EXPECT_FALSE(manager.isShown());
}

TEST(ScrollCaptureOverlayManager, thePreviewGoesBesideTheRegion)
{
    FakeScreens screens({screenOf(QRect(0, 0, 1440, 900))});
    struct Case {
        const char *name;
        Rect region;
        QRect frame;
    };
    const Case cases[] = {
        // 300 pixels on the left hold 200 + 30.
        {"left", {300, 100, 600, 400}, {70, 100, 200, 480}},
        {"right when the left is short", {200, 100, 600, 400}, {830, 100, 200, 480}},
        // Neither side has room: the side with more, past the screen's edge.
        {"neither", {100, 100, 1200, 400}, {1330, 100, 200, 480}},
        {"near the top", {300, 5, 600, 400}, {70, 10, 200, 480}},
        {"near the bottom", {300, 700, 600, 150}, {70, 410, 200, 480}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScrollCaptureOverlayManager::previewPanelFrame(screens, c.region, {200, 480}, 30), c.frame)
            << c.name;
}

TEST(ScrollCaptureLivePreview, theCardShowsThePictureTheProgressAndTheSize)
{
    ScrollCaptureLivePreviewViewModel model(800);
    ScrollCaptureLivePreviewView view(model);
    view.resize(view.sizeHint());
    EXPECT_EQ(view.sizeText(), "800 × 0");
    EXPECT_TRUE(view.imageRect().isNull());

    QSignalSpy images(&model, &ScrollCaptureLivePreviewViewModel::previewImageChanged);
    QSignalSpy progress(&model, &ScrollCaptureLivePreviewViewModel::scrollProgressChanged);
    QSignalSpy heights(&model, &ScrollCaptureLivePreviewViewModel::totalHeightChanged);
    QImage tall(100, 1000, QImage::Format_RGB32);
    tall.fill(Qt::darkCyan);
    model.update(tall, 0.5, 2400.25);
    model.update(tall, 0.5, 2400.25);
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_EQ(heights.size(), 1);
    EXPECT_EQ(view.sizeText(), "800 × 2400");
    // A tall picture is a strip of the area's full height in the middle.
    EXPECT_EQ(view.imageRect(), QRectF(80, 40, 40, 400));
    EXPECT_EQ(view.markerRect(), QRectF(4, 40 + 170, 192, 60));

    // The same pixels in a new picture object are still the same picture.
    const QImage same = tall;
    model.update(same, 1, 2400.25);
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(view.markerRect().bottom(), view.previewArea().bottom());

    QImage wide(1000, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkMagenta);
    model.update(wide, 0, 100);
    EXPECT_EQ(images.size(), 2);
    EXPECT_EQ(view.imageRect(), QRectF(0, 40, 200, 20));
    EXPECT_EQ(view.markerRect().top(), view.previewArea().top());
}

TEST(ScrollCaptureControlPanel, theBarStandsUnderTheRegionInsideItsScreen)
{
    FakeScreens screens({screenOf(QRect(0, 0, 1512, 944)), screenOf(QRect(1512, 0, 1280, 1024), 2)});
    struct Case {
        const char *name;
        Rect region;
        QRect frame;
    };
    const Case cases[] = {
        {"centred below", {100, 244, 800, 400}, {400, 664, 200, 56}},
        // No room below: the bar covers the region's lower part.
        {"at the bottom", {100, 504, 800, 400}, {400, 878, 200, 56}},
        {"near the right edge", {1350, 100, 150, 300}, {1302, 420, 200, 56}},
        {"second screen", {2600, 900, 150, 100}, {2575, 958, 200, 56}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScrollCaptureControlPanel::barFrame(screens, c.region, {200, 56}), c.frame) << c.name;
}

// Escape cancels wherever the focus is, through a grab held only while the
// bar is up; a second bar replaces the first, grab and all.
TEST(ScrollCaptureControlPanel, escapeCancelsAndTheBarLetsItGoWhenHidden)
{
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11Screens screens;
    ScrollCaptureControlPanel bar(screens, [] { return std::make_unique<X11GlobalHotKeys>(); });
    int done = 0;
    int cancelled = 0;
    bar.show({300, 200, 600, 400}, [] {}, [] {});
    QPointer<QWidget> first = bar.panel();
    bar.show({300, 200, 600, 400}, [&] { ++done; }, [&] { ++cancelled; });
    EXPECT_TRUE(!first || first->isHidden());
    ASSERT_TRUE(bar.isShown());
    ASSERT_TRUE(bar.holdsEscape());
    EXPECT_TRUE(waitUntil([&] { return bar.panel()->isVisible(); }));

    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([&] { return cancelled == 1; }));
    input.tap('a');
    input.sync(50);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(done, 0);

    bar.hide();
    bar.hide();
    EXPECT_FALSE(bar.isShown());
    EXPECT_FALSE(bar.holdsEscape());
    // Escape is free again for the desktop, once the server has read the
    // release the bar's connection sent.
    EXPECT_TRUE(waitUntil([&] { return input.grabKey(SyntheticInput::escape, 0); }));
    input.ungrabKey(SyntheticInput::escape, 0);
}

TEST(ScrollCaptureControlPanel, theButtonsCallBackAndShowWhereThePointerIs)
{
    SyntheticInput input;
    X11Screens screens;
    ScrollCaptureControlPanel bar(screens, [] { return std::make_unique<FakeGlobalHotKeys>(); });
    int done = 0;
    int cancelled = 0;
    bar.show({300, 200, 600, 400}, [&] { ++done; }, [&] { ++cancelled; });
    ASSERT_TRUE(waitUntil([&] { return bar.panel()->isVisible(); }));
    EXPECT_EQ(bar.panel()->geometry(), QRect(500, 620, 200, 56));
    ScrollCaptureFloatingBarView *view = bar.barView();
    auto centreOf = [](QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); };

    input.moveTo(centreOf(view->doneButton()));
    EXPECT_TRUE(waitUntil([&] { return view->hoveredButton() == ScrollCaptureFloatingBarView::ButtonType::done; }));
    input.moveTo(centreOf(view->cancelButton()));
    EXPECT_TRUE(waitUntil([&] { return view->hoveredButton() == ScrollCaptureFloatingBarView::ButtonType::cancel; }));
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return cancelled == 1; }));
    input.moveTo(centreOf(view->doneButton()));
    input.buttonDown();
    input.buttonUp();
    EXPECT_TRUE(waitUntil([&] { return done == 1; }));

    // Once hidden, a late press finds nothing to call.
    QAbstractButton *doneButton = view->doneButton();
    bar.hide();
    doneButton->click();
    EXPECT_EQ(done, 1);
}

// The whole capture look on a light and on a dark page, for a person to check
// (FRAMELARK_SHOT_DIR keeps the pictures).
TEST(ScrollCaptureOverlayManager, theCaptureOnTheScreen)
{
    X11Screens screens;
    const QRect desktop = screens.primary()->logicalGeometry;
    const Rect region {560, 240, 700, 520};
    for (const bool dark : {false, true}) {
        QImage page = test::documentPicture(desktop.size(), 9);
        if (dark)
            page.invertPixels();
        test::PatternWindow window(desktop, page);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return grabScreen(QRect(0, 0, 50, 50)) == page.copy(0, 0, 50, 50); }));

        ScrollCaptureOverlayManager manager(screens);
        ScrollCaptureControlPanel bar(screens, [] { return std::make_unique<FakeGlobalHotKeys>(); });
        manager.showOverlay(region);
        bar.show(region, [] {}, [] {});
        const QRect inside = region.toQRectF().toAlignedRect();
        const QImage stitched = page.copy(inside).scaled(700, 1900);
        manager.updateLivePreview(stitched.scaled(110, 300), 0.55, 1900);
        if (dark) {
            manager.updateDirection(ScrollOverlayDirection::up);
            manager.updateWarning(true);
        }
        ASSERT_TRUE(waitUntil([&] {
            return grabScreen(QRect(int(region.x) - 3, int(region.y) - 3, 1, 1)).pixelColor(0, 0)
                == ScrollCaptureStyle::cyan();
        }));
        // The card's dark ground beside the region, the bar's under it; each
        // panel paints in its own time.
        const QPoint card = manager.livePreviewPanel()->geometry().topLeft() + QPoint(150, 20);
        const QPoint under = bar.panel()->geometry().center() + QPoint(0, 16);
        QImage shot;
        const bool shown = waitUntil([&] {
            shot = grabScreen(desktop);
            return shot.pixelColor(card).lightness() < 60 && shot.pixelColor(under).lightness() < 60;
        });
        ASSERT_TRUE(shot.save(shotPath(dark ? QStringLiteral("scroll-dark.png") : QStringLiteral("scroll-light.png"))));
        EXPECT_EQ(shot.copy(inside), page.copy(inside));
        EXPECT_TRUE(shown) << "card " << shot.pixelColor(card).name().toStdString() << ", bar "
                           << shot.pixelColor(under).name().toStdString();
    }
}
