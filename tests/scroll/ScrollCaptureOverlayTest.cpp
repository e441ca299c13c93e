// The scrolling capture's windows: the overlay around the region, the live
// preview card and the Done / Cancel bar, on a real X server.

#include "fakes/FakeGlobalHotKeys.h"
#include "fakes/FakeScreens.h"
#include "platform/OwnWindowsHider.h"
#include "platform/QtPrinters.h"
#include "platform/X11Compositor.h"
#include "platform/X11GlobalHotKeys.h"
#include "platform/X11Platform.h"
#include "platform/X11Screens.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollCaptureLivePreviewPanel.h"
#include "scroll/ScrollCaptureLivePreviewView.h"
#include "scroll/ScrollCaptureLivePreviewViewModel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCapturePlacement.h"
#include "scroll/ScrollCaptureService.h"
#include "scroll/ScrollCaptureStyle.h"
#include "support/DocumentPicture.h"
#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include <unistd.h>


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

// The time each thread of this process has run on a processor, in ns, by
// its id.
std::map<QString, qint64> threadsRunTimes()
{
    std::map<QString, qint64> times;
    for (const QString &thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(thread));
        if (stat.open(QIODevice::ReadOnly))
            times[thread] = stat.readAll().split(' ').value(0).toLongLong();
    }
    return times;
}

// What a widget was asked to paint, since it was last cleared.
struct PaintsSeen : QObject {
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// A view set up as the overlay sets it up for `region` on a 1920 x 1080
// screen with a panel along its bottom.
struct PlacedView {
    FakeScreens screens {{{1, QStringLiteral("screen-1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1, true}}};
    ScrollCapturePlacement placement;
    ScrollCaptureOverlayView view;

    explicit PlacedView(Rect region)
    {
        placement = ScrollCapturePlacement::of(screens, region);
        view.resize(1920, 1080);
        view.setCaptureRect(placement.grabbed);
        view.setFreeArea(placement.freeArea);
        view.setNeighbours(placement.bar, placement.preview);
        view.setCapturing(true);
    }
};

// Turns the pulse until a paint of less than the whole view comes: past the
// paints the window system asks for, which draw all of it.
bool untilAPulsePaintsLessThan(const QRegion &whole, PaintsSeen &painted, PlacedView &placed)
{
    return waitUntil([&] {
        if (!painted.region.isEmpty() && painted.region != whole)
            return true;
        painted.region = QRegion();
        placed.view.advancePulse();
        return false;
    });
}

// Frames are taken from the screen with whatever covers the region, so the
// decorations must stay outside the part taken in every state and wherever
// the region is; and they stay on the screen, clear of the bar and the live
// preview, so the user sees them, a region that fills the screen included.
TEST(ScrollCaptureOverlayView, decorationsStayOnTheScreenAndNeverCoverThePartTaken)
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
        {"whole height", {400, 0, 1100, 1080}},
        {"whole height, room beside", {0, 0, 1300, 1080}},
        {"down to the bottom, room on the left", {700, 100, 1220, 980}},
        {"whole screen", {0, 0, 1920, 1080}},
        {"past the corner", {1700, 900, 600, 600}},
    };
    using D = ScrollOverlayDirection;
    for (const Case &c : cases) {
        for (const D direction : {D::down, D::up, D::paused}) {
            for (const bool warning : {false, true}) {
                PlacedView placed(c.region);
                ScrollCaptureOverlayView &view = placed.view;
                view.setScrollDirection(direction);
                view.setShowWarning(warning);
                if (warning && direction == D::paused)
                    view.setNotice(QStringLiteral("Stitched image too large (123px). Consider capturing in sections."));
                const std::string at = std::string(c.name) + ", direction " + std::to_string(int(direction))
                    + (warning ? ", warning" : "");
                const QRegion drawn = view.decorations();
                const QRect taken = placed.placement.grabbed.toQRectF().toAlignedRect();
                EXPECT_FALSE(drawn.intersects(taken)) << at;
                EXPECT_FALSE(QRegion(placed.placement.bar).intersects(taken)) << at;
                if (placed.placement.preview) {
                    EXPECT_FALSE(QRegion(*placed.placement.preview).intersects(taken)) << at;
                }

                const std::optional<ScrollCaptureOverlayView::Layout> layout = view.layout();
                ASSERT_TRUE(layout.has_value()) << at;
                ASSERT_TRUE(layout->recordingBadge.has_value()) << at;
                EXPECT_EQ(layout->directionBadge.has_value(), direction != D::paused) << at;
                EXPECT_EQ(layout->banner.has_value(), warning) << at;
                for (const std::optional<QRectF> &shown :
                    {layout->recordingBadge, layout->indicator, layout->directionBadge, layout->banner}) {
                    if (!shown)
                        continue;
                    EXPECT_TRUE(QRectF(placed.placement.freeArea).contains(*shown)) << at;
                    EXPECT_FALSE(shown->intersects(QRectF(placed.placement.bar))) << at;
                    if (placed.placement.preview) {
                        EXPECT_FALSE(shown->intersects(QRectF(*placed.placement.preview))) << at;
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

// One state shows at a time: while the picture grows or shrinks the badge
// reads "● Recording" beside the direction; once it stands still, the badge
// alone says "Paused", and nothing that reads like a Pause button is left.
// The direction is a chip like the badge, not a tile like a button.
TEST(ScrollCaptureOverlayView, theBadgesShowOneStateAtATime)
{
    using D = ScrollOverlayDirection;
    for (const D direction : {D::down, D::up, D::paused}) {
        PlacedView placed({600, 300, 700, 400});
        placed.view.setScrollDirection(direction);
        const std::optional<ScrollCaptureOverlayView::Layout> layout = placed.view.layout();
        ASSERT_TRUE(layout && layout->recordingBadge);
        const bool paused = direction == D::paused;
        EXPECT_EQ(placed.view.recordingBadgeText(), paused ? "Paused" : "\u25CF Recording");
        EXPECT_EQ(layout->indicator.has_value(), !paused);
        ASSERT_EQ(layout->directionBadge.has_value(), !paused);
        if (!paused) {
            EXPECT_EQ(layout->directionBadge->height(), layout->recordingBadge->height());
            EXPECT_GT(layout->directionBadge->width(), layout->directionBadge->height());
        }
    }
}

// The layout is kept between changes of shape, which the pulse never makes:
// after any change it is the one a view set up that way from the start
// places, and the pulse's paint of the band draws none of the badges.
TEST(ScrollCaptureOverlayView, theLayoutKeptFollowsEveryChangeOfShape)
{
    using View = ScrollCaptureOverlayView;
    using D = ScrollOverlayDirection;
    const QFont appFont = QApplication::font();
    struct Case {
        const char *name;
        std::function<void(View &)> change;
    };
    const Case cases[] = {
        {"paused", [](View &v) { v.setScrollDirection(D::paused); }},
        {"up", [](View &v) { v.setScrollDirection(D::up); }},
        {"warning", [](View &v) { v.setShowWarning(true); }},
        {"notice", [](View &v) { v.setNotice(QStringLiteral("Scrolled too fast"), QStringLiteral("Scroll back")); }},
        {"region", [](View &v) { v.setCaptureRect({300, 500, 700, 300}); }},
        {"screen origin", [](View &v) { v.setScreenOrigin({0, 200}); }},
        {"free area", [](View &v) { v.setFreeArea(QRect(0, 300, 1920, 780)); }},
        {"neighbours", [](View &v) { v.setNeighbours(QRect(1400, 20, 300, 48), std::nullopt); }},
        {"not capturing", [](View &v) { v.setCapturing(false); }},
        {"size", [](View &v) { v.resize(1000, 700); }},
        {"program's font", [](View &) {
             QFont wide = QApplication::font();
             wide.setLetterSpacing(QFont::AbsoluteSpacing, 6);
             QApplication::setFont(wide);
         }},
    };
    auto same = [](const std::optional<View::Layout> &a, const std::optional<View::Layout> &b) {
        if (!a || !b)
            return a.has_value() == b.has_value();
        return a->region == b->region && a->recordingBadge == b->recordingBadge && a->indicator == b->indicator
            && a->directionBadge == b->directionBadge && a->banner == b->banner && a->glow == b->glow;
    };
    for (const Case &c : cases) {
        PlacedView kept({600, 300, 700, 400});
        ASSERT_TRUE(kept.view.layout().has_value()) << c.name;
        kept.view.advancePulse();
        c.change(kept.view);
        QCoreApplication::sendPostedEvents();
        PlacedView fresh({600, 300, 700, 400});
        c.change(fresh.view);
        const std::optional<View::Layout> changed = kept.view.layout();
        EXPECT_TRUE(same(changed, fresh.view.layout())) << c.name;
        QApplication::setFont(appFont);
    }

    // The pulse's paint of the band draws no badge: what is drawn, as
    // recorded, stays within the band, clipped or not.
    PlacedView placed({600, 300, 700, 400});
    const std::optional<View::Layout> layout = placed.view.layout();
    ASSERT_TRUE(layout && layout->recordingBadge && layout->directionBadge);
    const QRect region = layout->region.toAlignedRect();
    const QRect outer = region.adjusted(-View::frameBand - 1, -View::frameBand - 1, View::frameBand + 1,
        View::frameBand + 1);
    QPicture drawn;
    placed.view.render(&drawn, {}, QRegion(outer).subtracted(region), {});
    EXPECT_TRUE(outer.contains(drawn.boundingRect())) << drawn.boundingRect().x() << "," << drawn.boundingRect().y()
                                                       << " " << drawn.boundingRect().width() << "x"
                                                       << drawn.boundingRect().height();
}

// A badge or the banner that comes, goes or changes draws what the
// decorations covered and cover now, never the region inside them: the
// window stands over the region too, some 11 MB of a 4K screen.
TEST(ScrollCaptureOverlayView, aChangeOfShapeDrawsTheDecorationsAlone)
{
    using View = ScrollCaptureOverlayView;
    using D = ScrollOverlayDirection;
    struct Case {
        const char *name;
        std::function<void(View &)> change;
    };
    const Case cases[] = {
        {"notice", [](View &v) { v.setNotice(QStringLiteral("Scrolled too fast"), QStringLiteral("Scroll back")); }},
        {"paused", [](View &v) { v.setScrollDirection(D::paused); }},
        {"warning", [](View &v) { v.setShowWarning(true); }},
    };
    for (const Case &c : cases) {
        PaintsSeen painted;
        PlacedView placed({300, 200, 800, 600});
        placed.view.installEventFilter(&painted);
        placed.view.show();
        const QRegion whole(placed.view.rect());
        ASSERT_TRUE(untilAPulsePaintsLessThan(whole, painted, placed)) << c.name;
        // No pulse from here on, past the paint its end asks for.
        painted.region = QRegion();
        placed.view.stopPulseAnimation();
        ASSERT_TRUE(waitUntil([&] { return !painted.region.isEmpty(); })) << c.name;
        const QRegion before = placed.view.decorations();
        painted.region = QRegion();
        c.change(placed.view);
        ASSERT_TRUE(waitUntil([&] { return !painted.region.isEmpty(); })) << c.name;
        const QRegion after = placed.view.decorations();
        EXPECT_TRUE(painted.region.subtracted(before.united(after)).isEmpty())
            << c.name << ": drawn " << painted.region.boundingRect().width() << "x"
            << painted.region.boundingRect().height();
        EXPECT_TRUE(after.subtracted(before).subtracted(painted.region).isEmpty()) << c.name << ": not drawn";
    }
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

// The pulse draws the frame's band around the region again, never the region
// inside it: that is the page being captured, on a 4K screen some 11 MB of
// pixels, which drawn 30 times a second held the main thread.
TEST(ScrollCaptureOverlayView, thePulseDrawsTheBandAroundTheRegionAlone)
{
    PaintsSeen painted;
    PlacedView placed({300, 200, 800, 600});
    placed.view.installEventFilter(&painted);
    placed.view.show();
    ASSERT_TRUE(waitUntil([&] { return !painted.region.isEmpty(); }));
    // A paint the window system asks for (the window shown) draws the whole
    // view, the region with it; the pulse's own draws only what it changes.
    // The pulse turns until a paint of less than the whole view comes.
    const QRegion whole(placed.view.rect());
    ASSERT_TRUE(untilAPulsePaintsLessThan(whole, painted, placed));
    const QRect region = placed.placement.grabbed.toQRectF().toAlignedRect();
    EXPECT_TRUE(painted.region.intersected(region.adjusted(2, 2, -2, -2)).isEmpty());
    // All round the region, in the band.
    for (const QPoint &band : {QPoint(region.left() - 3, region.center().y()), QPoint(region.right() + 3, 400),
             QPoint(region.center().x(), region.top() - 3), QPoint(600, region.bottom() + 3)})
        EXPECT_TRUE(painted.region.contains(band)) << band.x() << "," << band.y();
}

// The pulse draws the frame again 30 times a second, on the main thread.
// Drawn as shapes as tall as the region, the frame's rows were shared out
// over the raster engine's drawing threads and the main thread waited for
// them each time: on a busy machine every such wait held it for up to a
// second, and those threads took cores from the one taking the frames.
TEST(ScrollCaptureOverlayView, thePulseDrawsOnTheMainThreadAlone)
{
    PaintsSeen painted;
    PlacedView placed({300, 20, 1300, 1000});
    placed.view.installEventFilter(&painted);
    placed.view.show();
    // Past the window system's own paints of the whole view: the pulse's
    // paint is the band alone, clipped to it, as the capture draws it.
    const QRegion whole(placed.view.rect());
    ASSERT_TRUE(untilAPulsePaintsLessThan(whole, painted, placed));
    // Three turns of ten paints; work of another thread that happens to
    // run during one (a test before this one winding down) does not run
    // during all three, the drawing threads' does.
    const QString self = QString::number(gettid());
    double leastShare = 1;
    QString seen;
    for (int turn = 0; turn < 3; ++turn) {
        const std::map<QString, qint64> before = threadsRunTimes();
        for (int i = 0; i < 10; ++i) {
            painted.region = QRegion();
            placed.view.advancePulse();
            ASSERT_TRUE(waitUntil([&] { return !painted.region.isEmpty(); }));
        }
        qint64 own = 0;
        qint64 others = 0;
        for (const auto &[thread, ran] : threadsRunTimes()) {
            const qint64 now = ran - (before.contains(thread) ? before.at(thread) : 0);
            (thread == self ? own : others) += now;
        }
        leastShare = std::min(leastShare, double(others) / double(std::max<qint64>(own, 1)));
        seen += QStringLiteral(" %1 us against %2 us;").arg(others / 1000).arg(own / 1000);
    }
    // The X connection's reader takes the server's answers to every paint,
    // some tenth of the main thread's time; the drawing threads took two
    // thirds of it and more.
    EXPECT_LT(leastShare, 1.0 / 3) << "other threads against the main thread:" << qPrintable(seen);
}

// The frame's line, its dashes filled one by one, is the line a pen of its
// width strokes, wherever the pulse has moved the dashes to (but for the
// corners, which the corner marks cover).
TEST(ScrollCaptureOverlayView, theFramesLineIsThePensLine)
{
    using View = ScrollCaptureOverlayView;
    const QRectF line = QRectF(20, 20, 160, 90).adjusted(-2.25, -2.25, 2.25, 2.25);
    for (const double dash : {0.0, View::dashLength})
        for (const double offset : {0.0, 3.7, 11.0, 25.0}) {
            QImage stroked(200, 130, QImage::Format_ARGB32_Premultiplied);
            stroked.fill(Qt::transparent);
            QImage filled = stroked;
            {
                QPainter painter(&stroked);
                painter.setRenderHint(QPainter::Antialiasing);
                QPen pen(Qt::black, View::borderWidth);
                if (dash > 0) {
                    pen.setDashPattern({dash / View::borderWidth, View::gapLength / View::borderWidth});
                    pen.setDashOffset(offset / View::borderWidth);
                }
                painter.setPen(pen);
                painter.drawRect(line);
            }
            {
                QPainter painter(&filled);
                painter.setRenderHint(QPainter::Antialiasing);
                View::fillOutline(painter, line, Qt::black, dash, View::gapLength, offset);
            }
            int worst = 0;
            for (int y = 0; y < filled.height(); ++y)
                for (int x = 0; x < filled.width(); ++x) {
                    const bool corner = (std::abs(x - line.left()) < 4 || std::abs(x - line.right()) < 4)
                        && (std::abs(y - line.top()) < 4 || std::abs(y - line.bottom()) < 4);
                    if (!corner)
                        worst = std::max(worst, std::abs(qAlpha(filled.pixel(x, y)) - qAlpha(stroked.pixel(x, y))));
                }
            EXPECT_LE(worst, 8) << "dash " << dash << ", offset " << offset;
        }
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
    X11Compositor compositor;
    ScrollCaptureOverlayManager manager(screens, compositor);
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

// The overlay's window covers the frame and the badges around the region,
// not the screen: its drawing memory is the size of what it shows, and it
// grows to hold a decoration that comes later.
TEST(ScrollCaptureOverlayManager, theWindowCoversWhatItDrawsAlone)
{
    X11Screens xScreens;
    const ScreenInfo real = *xScreens.primary();
    FakeScreens screens({real});
    X11Compositor compositor;
    ScrollCaptureOverlayManager manager(screens, compositor);
    const Rect region {400, 300, 500, 300};
    manager.showOverlay(region);
    ASSERT_EQ(manager.panels().size(), 1);
    ScrollCaptureOverlayPanel *panel = manager.panels().first();
    ScrollCaptureOverlayView *view = panel->overlayView();
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    const QPoint origin = real.logicalGeometry.topLeft();
    const QRect drawn = view->decorations().boundingRect().translated(origin);
    EXPECT_EQ(panel->geometry(), drawn);
    EXPECT_TRUE(drawn.contains(region.toQRectF().toAlignedRect()));
    EXPECT_LT(qint64(drawn.width()) * drawn.height(),
        qint64(real.logicalGeometry.width()) * real.logicalGeometry.height() / 2);
    // The view still spans the screen, at its place on it.
    EXPECT_EQ(view->size(), real.logicalGeometry.size());
    EXPECT_TRUE(waitUntil([&] { return view->mapToGlobal(QPoint()) == origin; }))
        << view->mapToGlobal(QPoint()).x() << "," << view->mapToGlobal(QPoint()).y();

    manager.updateWarning(true);
    ASSERT_TRUE(view->layout() && view->layout()->glow);
    const QRect withGlow = view->decorations().boundingRect().translated(origin);
    EXPECT_FALSE(drawn.contains(withGlow));
    EXPECT_TRUE(panel->geometry().contains(withGlow));
    EXPECT_EQ(panel->mask(), view->decorations().translated(origin - panel->geometry().topLeft()));
}

TEST(ScrollCapturePlacement, thePreviewGoesBesideTheRegionOrNowhere)
{
    FakeScreens screens({screenOf(QRect(0, 0, 1440, 900))});
    struct Case {
        const char *name;
        Rect region;
        std::optional<QRect> frame;
    };
    const Case cases[] = {
        // 300 pixels on the left hold 200 + 30.
        {"left", {300, 100, 600, 400}, QRect(70, 100, 200, 480)},
        {"right when the left is short", {200, 100, 600, 400}, QRect(830, 100, 200, 480)},
        // Neither side has room: anywhere else it would cover the region
        // or reach past the screen.
        {"neither", {100, 100, 1200, 400}, std::nullopt},
        {"near the top", {300, 5, 600, 400}, QRect(70, 10, 200, 480)},
        {"near the bottom", {300, 700, 600, 150}, QRect(70, 410, 200, 480)},
        {"whole screen", {0, 0, 1440, 900}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScrollCapturePlacement::of(screens, c.region, {200, 56}, {200, 480}, 30).preview, c.frame) << c.name;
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

// The bar stands under the region, else above it, else beside it level with
// its bottom (a window that reaches the screen's bottom keeps its last
// rows), never over the part the frames are taken from: only a region that
// fills the screen gives up a band at its bottom to the bar, and its frames
// are cut above the band.
TEST(ScrollCapturePlacement, theBarStandsBesideThePartTaken)
{
    FakeScreens screens({screenOf(QRect(0, 0, 1512, 944)), screenOf(QRect(1512, 0, 1280, 1024), 2)});
    struct Case {
        const char *name;
        Rect region;
        QRect bar;
        Rect grabbed;
    };
    const Case cases[] = {
        {"centred below", {100, 244, 800, 400}, {400, 664, 200, 56}, {100, 244, 800, 400}},
        {"at the bottom: above", {100, 504, 800, 400}, {400, 428, 200, 56}, {100, 504, 800, 400}},
        {"near the right edge", {1350, 100, 150, 300}, {1302, 420, 200, 56}, {1350, 100, 150, 300}},
        {"second screen", {2600, 900, 150, 100}, {2575, 824, 200, 56}, {2600, 900, 150, 100}},
        {"past the screen's bottom", {100, 700, 800, 400}, {400, 624, 200, 56}, {100, 700, 800, 244}},
        {"the whole screen", {0, 0, 1512, 944}, {656, 878, 200, 56}, {0, 0, 1512, 858}},
        {"the whole height: on the right", {300, 0, 600, 944}, {920, 878, 200, 56}, {300, 0, 600, 944}},
        {"down to the screen's bottom: on the right", {100, 40, 800, 904}, {920, 878, 200, 56},
            {100, 40, 800, 904}},
        {"the whole height, room on the left only", {700, 0, 812, 944}, {480, 878, 200, 56}, {700, 0, 812, 944}},
        {"too little room beside", {400, 0, 1000, 944}, {800, 878, 200, 56}, {400, 0, 1000, 858}},
    };
    for (const Case &c : cases) {
        const ScrollCapturePlacement placement = ScrollCapturePlacement::of(screens, c.region, {200, 56}, {200, 480}, 30);
        EXPECT_EQ(placement.bar, c.bar) << c.name;
        EXPECT_EQ(placement.grabbed, c.grabbed) << c.name;
    }
}

// Escape cancels and Return finishes wherever the focus is, through grabs
// held only while the bar is up; a second bar replaces the first, grabs and
// all.
TEST(ScrollCaptureControlPanel, escapeCancelsReturnFinishesAndTheBarLetsThemGoWhenHidden)
{
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11Screens screens;
    X11Compositor compositor;
    ScrollCaptureControlPanel bar(screens, compositor, [] { return std::make_unique<X11GlobalHotKeys>(); });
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
    input.tap(SyntheticInput::returnKey);
    EXPECT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(cancelled, 1);

    bar.hide();
    bar.hide();
    EXPECT_FALSE(bar.isShown());
    EXPECT_FALSE(bar.holdsEscape());
    // Escape and Return are free again for the desktop, once the server has
    // read the releases the bar's connection sent.
    for (const quint32 key : {SyntheticInput::escape, SyntheticInput::returnKey}) {
        EXPECT_TRUE(waitUntil([&] { return input.grabKey(key, 0); })) << key;
        input.ungrabKey(key, 0);
    }
}

TEST(ScrollCaptureControlPanel, theButtonsCallBackAndShowWhereThePointerIs)
{
    SyntheticInput input;
    X11Screens screens;
    X11Compositor compositor;
    ScrollCaptureControlPanel bar(screens, compositor, [] { return std::make_unique<FakeGlobalHotKeys>(); });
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

// The whole capture look on light and dark pages, for a person to check
// (FRAMELARK_SHOT_DIR keeps the pictures): a region in the middle, one at
// the screen's bottom edge and one that fills the screen; the part taken
// always shows the page itself, and the bar its dark ground.
TEST(ScrollCaptureOverlayManager, theCaptureOnTheScreen)
{
    X11Screens screens;
    const QRect desktop = screens.primary()->logicalGeometry;
    struct Scene {
        const char *name;
        Rect region;
        bool dark;
        ScrollOverlayDirection direction;
        bool warning;
        QString notice;
        QString detail;
    };
    const Scene scenes[] = {
        {"scroll-light", {560, 240, 700, 520}, false, ScrollOverlayDirection::down, false, {}, {}},
        {"scroll-dark", {560, 240, 700, 520}, true, ScrollOverlayDirection::up, true, {}, {}},
        {"scroll-bottom-paused", {300, 600, 1000, 480}, false, ScrollOverlayDirection::paused, false, {}, {}},
        {"scroll-whole-screen-too-fast", {0, 0, 1920, 1080}, true, ScrollOverlayDirection::down, false,
            QStringLiteral("Scrolled too fast"), QStringLiteral("Scroll back to continue")},
        {"scroll-light-rows-repeat", {560, 240, 700, 520}, false, ScrollOverlayDirection::paused, false,
            QStringLiteral("Rows repeat here: can't tell how far it scrolled"),
            QStringLiteral("Scroll back to where the picture ends, then scroll with the wheel")},
        {"scroll-dark-content-changed", {560, 240, 700, 520}, true, ScrollOverlayDirection::paused, false,
            QStringLiteral("The content changed while it scrolled"),
            QStringLiteral("Scroll back to where the picture ends to continue")},
    };
    for (const Scene &scene : scenes) {
        QImage page = test::documentPicture(desktop.size(), 9);
        if (scene.dark)
            page.invertPixels();
        test::PatternWindow window(desktop, page);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return grabScreen(QRect(0, 0, 50, 50)) == page.copy(0, 0, 50, 50); }));

        X11Compositor compositor;
        ScrollCaptureOverlayManager manager(screens, compositor);
        ScrollCaptureControlPanel bar(screens, compositor, [] { return std::make_unique<FakeGlobalHotKeys>(); });
        manager.showOverlay(scene.region);
        bar.show(scene.region, [] {}, [] {});
        const Rect grabbed = ScrollCapturePlacement::of(screens, scene.region).grabbed;
        const QRect inside = grabbed.toQRectF().toAlignedRect();
        const QImage stitched = page.copy(inside).scaled(700, 1900);
        manager.updateLivePreview(stitched.scaled(110, 300), 0.55, 1900);
        manager.updateDirection(scene.direction);
        manager.updateWarning(scene.warning);
        if (!scene.notice.isEmpty())
            manager.updateNotice(scene.notice, scene.detail);
        // The frame's top (or bottom) edge, the bar's dark ground and, where
        // it is shown, the card's; each panel paints in its own time.
        const QPoint frame(int(grabbed.center().x), grabbed.y >= 3 ? int(grabbed.y) - 3 : int(grabbed.maxY()) + 3);
        const QPoint under = bar.panel()->geometry().center() + QPoint(0, 16);
        const std::optional<QPoint> card = manager.livePreviewPanel()
            ? std::optional(manager.livePreviewPanel()->geometry().topLeft() + QPoint(150, 20))
            : std::nullopt;
        QImage shot;
        const bool shown = waitUntil([&] {
            shot = grabScreen(desktop);
            return shot.pixelColor(frame) != page.pixelColor(frame) && shot.pixelColor(under).lightness() < 60
                && (!card || shot.pixelColor(*card).lightness() < 60);
        });
        ASSERT_TRUE(shot.save(shotPath(QString::fromLatin1(scene.name) + QStringLiteral(".png"))));
        EXPECT_EQ(shot.copy(inside), page.copy(inside)) << scene.name;
        EXPECT_TRUE(shown) << scene.name;
    }
}

// On the real desktop, with frames grabbed as the program grabs them: for a
// region at the screen's bottom edge and for one that fills the screen, the
// bar and the decorations stay on the screen all along (none is ever taken
// off it for a grab), Done answers the first click, and every frame shows
// the page under the region and nothing of ours.
TEST(ScrollCaptureOnTheScreen, theBarStaysUpAndClickableAndNoFrameShowsOurWindows)
{
    SyntheticInput input;
    ASSERT_TRUE(input.isOpen());
    X11Screens screens;
    const ScreenInfo screen = *screens.primary();
    const QRect desktop = screen.logicalGeometry;
    const QImage page = test::documentPicture(desktop.size(), 5);
    test::PatternWindow window(desktop, page);
    // It stands for the program being scrolled, whose windows stay in frames.
    window.create();
    OwnWindowsHider::keepInCaptures(&window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(QRect(0, 0, 50, 50)) == page.copy(0, 0, 50, 50); }));
    X11Platform platform;

    struct Case {
        const char *name;
        Rect region;
    };
    const Case cases[] = {
        {"at the screen's bottom", {300, 600, 1000, 480}},
        {"the whole screen", Rect::fromQRectF(QRectF(desktop))},
    };
    for (const Case &c : cases) {
        // The case before has left the screen.
        ASSERT_TRUE(waitUntil([&] { return grabScreen(desktop) == page; })) << c.name;
        X11Compositor compositor;
        ScrollCaptureOverlayManager overlay(screens, compositor);
        ScrollCaptureControlPanel bar(screens, compositor, [] { return std::make_unique<FakeGlobalHotKeys>(); });
        // The screen's pictures, taken on the service's thread for frames.
        std::mutex taking;
        QList<QImage> frames;
        const auto framesTaken = [&] {
            std::lock_guard lock(taking);
            return frames.size();
        };
        ScrollCaptureService::Dependencies d = ScrollCaptureService::desktopDependencies(platform, overlay, bar);
        // The grabber is made, used and let go on that thread alone.
        d.captureDisplay = [&taking, &frames, grab = std::exchange(d.captureDisplay, {})](
                               const ScreenInfo &shown, QRect pixels) -> QCoro::Task<QImage> {
            QCoro::Task<QImage> grabbing = grab(shown, pixels);
            const QImage picture = co_await grabbing;
            std::lock_guard lock(taking);
            frames.append(picture);
            co_return picture;
        };
        d.screens = &screens;
        d.input = nullptr;
        d.captureInterval = std::chrono::milliseconds(40);
        ScrollCaptureService service(std::move(d));
        test::runTask(service.startCapture(c.region, screen.id));
        ASSERT_TRUE(service.isCapturing()) << c.name;
        int done = 0;
        bar.show(c.region, [&] { ++done; }, [] {});
        ASSERT_TRUE(waitUntil([&] { return bar.panel()->isVisible(); })) << c.name;

        // Every window of ours that shows, watched for being taken away.
        int takenAway = 0;
        QList<QWidget *> ours {bar.panel()};
        for (ScrollCaptureOverlayPanel *panel : overlay.panels())
            ours.append(panel);
        if (overlay.livePreviewPanel())
            ours.append(overlay.livePreviewPanel());
        for (QWidget *widget : ours) {
            ASSERT_TRUE(waitUntil([&] { return widget->isVisible(); })) << c.name;
            QObject::connect(widget->windowHandle(), &QWindow::visibleChanged, widget, [&](bool visible) {
                if (!visible)
                    ++takenAway;
            });
        }
        // Decorations on the screen: the badge at least.
        const std::optional<ScrollCaptureOverlayView::Layout> layout = overlay.panels().first()->overlayView()->layout();
        ASSERT_TRUE(layout && layout->recordingBadge) << c.name;
        EXPECT_TRUE(QRectF(desktop).contains(*layout->recordingBadge)) << c.name;

        // Frames are the slowest work here: on a busy
        // machine (six of these tests at once, load 30) six took 1.6 to 5.4 s.
        const qsizetype before = framesTaken();
        ASSERT_TRUE(waitUntil([&] { return framesTaken() >= before + 6; }, 30000)) << c.name;
        ScrollCaptureFloatingBarView *view = bar.barView();
        input.moveTo(view->doneButton()->mapToGlobal(view->doneButton()->rect().center()));
        input.buttonDown();
        input.buttonUp();
        EXPECT_TRUE(waitUntil([&] { return done == 1; })) << c.name;
        EXPECT_EQ(takenAway, 0) << c.name;
        for (QWidget *widget : ours)
            QObject::disconnect(widget->windowHandle(), &QWindow::visibleChanged, widget, nullptr);
        service.cancelCapture();
        bar.hide();
        // A frame on its way finishes before the service goes.
        ASSERT_TRUE(waitUntil([&] { return !service.isFrameInFlight(); })) << c.name;

        const QRect taken = service.grabbedRect().toQRectF().toAlignedRect();
        EXPECT_TRUE(QRectF(taken).intersects(QRectF(c.region.toQRectF()))) << c.name;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i], page.copy(taken)) << c.name << ", frame " << i;
            if (frames[i] != page.copy(taken)) {
                frames[i].save(shotPath(QStringLiteral("frame-%1.png").arg(i)));
                page.copy(taken).save(shotPath(QStringLiteral("frame-%1-expected.png").arg(i)));
                break;
            }
        }
    }
}
