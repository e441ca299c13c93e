/*
 * Drives the region selector overlay and the region capture flow on two screens, the right one
 * dense at ratio 2. One DesktopScene per screen is made for the whole suite. Each test's fixture
 * builds the X11 platform objects and a RegionSelectorCoordinator over them. Tests move the
 * pointer and press keys through XTestInput in root pixels, and read the selection through the
 * OverlayTest base. RootPattern paints the root window with a known tiling, so a capture that
 * leaves this program's windows out can be checked pixel by pixel. TearDown cancels the
 * coordinator and waits for overlays to close, so each test starts with none open.
 */
#include "OverlayTestSupport.h"

#include "capture/CaptureManager.h"
#include "capture/MagnifierView.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/RegionSelectorPanel.h"
#include "capture/RegionSelectorView.h"
#include "capture/ScreenCaptureService.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11KeyEventPointer.h"
#include "platform/X11OverlaySurface.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11Screens.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <qcorotimer.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace framelark;
using namespace framelark::test;

namespace {

using Selection = std::optional<RegionSelectionResult>;

// The right screen's top-left in root (native) pixels, and its ratio.
constexpr int rightNativeX = 1920;
// An int, so rightNative multiplies logical coordinates by it exactly.
constexpr int rightRatio = 2;

// The root window tiled with a pattern through a connection of its own: the
// desktop under every window, which a capture that leaves this program's
// windows out still shows. Every root pixel's colour is known.
class RootPattern
{
public:
    // colorAt wraps root coordinates by these tile sizes, so one tile repeated as the root
    // background matches colorAt everywhere.
    static constexpr int tileWidth = 101;
    static constexpr int tileHeight = 67;

    // The tile is built from colorAt and uploaded to a pixmap at the root's depth. That pixmap
    // becomes the root background, and the root is cleared so it repaints. The GC and pixmap are
    // then freed; the root keeps the background it was given.
    RootPattern()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        QImage tile(tileWidth, tileHeight, QImage::Format_RGB32);
        for (int y = 0; y < tileHeight; ++y)
            for (int x = 0; x < tileWidth; ++x)
                tile.setPixel(x, y, colorAt({x, y}));
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, screen->root_depth, pixmap, m_root, tileWidth, tileHeight);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
        // The tile's RGB32 bytes are sent as Z-pixmap data for the whole 101x67 tile.
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, tileWidth, tileHeight, 0, 0, 0,
            screen->root_depth, uint32_t(tile.sizeInBytes()), tile.constBits());
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXMAP, &pixmap);
        // A zero width and height clear the root to its edges, repainting it with the new
        // background.
        xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
        xcb_free_gc(m_connection, gc);
        xcb_free_pixmap(m_connection, pixmap);
        // A get-input-focus round trip makes the server handle every request above before the
        // constructor returns. The reply is malloc'd by xcb and freed here.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // The root goes back to no background pixmap and is cleared, then the private connection
    // closes.
    ~RootPattern()
    {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXMAP, &none);
        xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
        xcb_disconnect(m_connection);
    }

    static QRgb colorAt(QPoint rootPixel)
    {
        const int x = rootPixel.x() % tileWidth;
        const int y = rootPixel.y() % tileHeight;
        // Root pixel (103, 70) wraps to (2, 3) and gives qRgb(4, 9, 29). x * 2 stays at most 200
        // and y * 3 at most 198, so only blue needs masking.
        return qRgb(x * 2, y * 3, (x * 7 + y * 5) & 0xff);
    }

    // The pattern over an area of root pixels.
    static QImage picture(const QRect &area)
    {
        // The expected pattern is rebuilt from colorAt, so tests compare against it without
        // reading the root back.
        QImage image(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                image.setPixel(x, y, colorAt(area.topLeft() + QPoint(x, y)));
        return image;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

class RegionSelectorTwoScreensTest : public OverlayTest<Selection>
{
protected:
    // The QGuiApplication screens are taken in the same order as screens.screens(). The scenes
    // live for the whole suite and are deleted in reverse.
    static void SetUpTestSuite()
    {
        const auto all = QGuiApplication::screens();
        ASSERT_EQ(all.size(), 2);
        left = new DesktopScene(all[0]);
        right = new DesktopScene(all[1]);
    }
    static void TearDownTestSuite()
    {
        delete right;
        delete left;
    }

    void SetUp() override
    {
        const QList<ScreenInfo> list = screens.screens();
        ASSERT_EQ(list.size(), 2);
        // The right screen must be 640x512 logical at x 1920 with ratio 2, since every native
        // coordinate below depends on it.
        ASSERT_EQ(list[1].logicalGeometry, QRect(1920, 0, 640, 512));
        ASSERT_EQ(list[1].devicePixelRatio, rightRatio);
        // Each test starts with the pointer on the left screen.
        input.moveTo(100, 100);
    }

    void TearDown() override
    {
        coordinator.cancel();
        waitForClosing();
    }

    void open()
    {
        // The base's openWith takes the selection task and a readiness check, and returns once the
        // coordinator reports ready.
        openWith(coordinator.selectRegion(), [this] { return coordinator.isReady(); });
    }

    // Presses at `from` and moves to `to` in steps, the button still down.
    void dragAndHold(QPoint from, QPoint to)
    {
        // From (1800, 100) to (2080, 300), step 3 adds (280, 200) * 3 / 6 = (140, 100), giving
        // (1940, 200). Step 6 lands exactly on `to`.
        input.moveTo(from.x(), from.y());
        input.press();
        for (int i = 1; i <= 6; ++i) {
            const QPoint p = from + (to - from) * i / 6;
            input.moveTo(p.x(), p.y());
        }
    }

    // A manager over the real overlay and capture, with the flow's own pauses.
    CaptureManager::Dependencies managerDependencies(ScreenCaptureService &service)
    {
        // Every permission check passes, and window selection and window capture return nothing.
        // Region selection goes to the fixture's coordinator and display capture to the given
        // service. The service is held by reference, so it must outlive the manager.
        CaptureManager::Dependencies d;
        d.hasScreenAccess = [] { return true; };
        d.hasRequestedAccess = [] { return true; };
        d.requestAccess = []() -> QCoro::Task<bool> { co_return true; };
        d.showPermissionAlert = [] {};
        d.selectRegion = [this] { return coordinator.selectRegion(); };
        d.selectWindow = []() -> QCoro::Task<std::optional<WindowInfo>> { co_return std::nullopt; };
        d.captureDisplay = [&service](DisplayID display, bool excluding, std::optional<QRect> part) {
            return service.captureDisplay(display, excluding, part);
        };
        d.captureWindow = [](WindowInfo) -> QCoro::Task<QImage> { co_return QImage(); };
        d.ownWindowsOver = [this](QRect area) { return ownWindows.shownOver(area); };
        d.screens = &screens;
        d.pointerPosition = [] { return QPointF(QCursor::pos()); };
        d.sleep = [](std::chrono::milliseconds duration) { return QCoro::sleepFor(duration); };
        return d;
    }

    // A root pixel on the right screen, from logical coordinates of that
    // screen.
    static QPoint rightNative(QPointF local)
    {
        // Local (100, 50) becomes (1920 + 200, 100). int() truncates any fraction left after
        // doubling.
        return {rightNativeX + int(local.x() * rightRatio), int(local.y() * rightRatio)};
    }

    static inline DesktopScene *left = nullptr;
    static inline DesktopScene *right = nullptr;
    X11Screens screens;
    X11DisplayCapture capture {screens};
    XTestInput input;
    OverlaySession overlays;
    X11OwnWindows ownWindows;
    X11OverlaySurfaces surfaces;
    X11KeyEventPointers keyPointers;
    // The coordinator is declared after everything it takes, so they are constructed before it.
    RegionSelectorCoordinator coordinator {screens, capture, ownWindows, overlays, surfaces, keyPointers};
};

} // namespace

TEST_F(RegionSelectorTwoScreensTest, EveryScreenHasItsPanelOverItsOwnPicture)
{
    open();
    ASSERT_EQ(coordinator.panels().size(), 2);
    const QList<ScreenInfo> list = screens.screens();
    for (qsizetype i = 0; i < list.size(); ++i) {
        RegionSelectorPanel *panel = coordinator.panels()[i];
        // Panels come in the same order as screens.screens(), one per screen, each covering that
        // screen's logical area.
        EXPECT_EQ(panel->targetScreen().id, list[i].id);
        EXPECT_EQ(panel->geometry(), list[i].logicalGeometry);
        const QImage &background = panel->selectorView()->background();
        // The frozen background is native size with the screen's ratio. For the right screen that
        // is 1280x1024 at ratio 2.
        EXPECT_EQ(background.size(), list[i].nativeGeometry.size());
        EXPECT_EQ(background.devicePixelRatio(), list[i].devicePixelRatio);
    }
    saveShot(grabRoot(QGuiApplication::screens()[1]), QStringLiteral("region-dense-screen-idle"));
}

TEST_F(RegionSelectorTwoScreensTest, DragOnTheDenseScreenGivesGlobalLogicalCoordinates)
{
    open();
    // Native (2120, 100) to (2520, 500) is local logical (100, 50) to (300, 250). That is global x
    // 2020 and a 200x200 rectangle.
    const QPoint from = rightNative({100, 50});
    const QPoint to = rightNative({300, 250});
    input.drag(from, to);
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {2020, 50, 200, 200}));
    EXPECT_EQ(selection->display, screens.screens()[1].id);
}

// Both ways across the seam: the rectangle is cut at the edge of the screen
// the drag began on, and that cut part is what the label measures, what the
// selection gives and what the capture saves.
struct AcrossTheSeam {
    const char *name;
    int startScreen;
    QPoint from; // root pixels
    QPoint to;
    Rect highlighted; // global logical
    const char *label;
};

// Right to left: the drag starts at local (100, 100), which is global (2020, 100), and ends at
// left (1800, 400). It is cut at the right screen's edge x 1920, giving width 100 and height 300.
// Left to right: the drag ends at native (2080, 300), which is global (2000, 150). It is cut at
// the left screen's edge 1920, giving width 120 and height 50.
const AcrossTheSeam acrossTheSeam[] = {
    {"right to left", 1, {rightNativeX + 200, 200}, {1800, 400}, {1920, 100, 100, 300}, " 100 \u00D7 300 "},
    {"left to right", 0, {1800, 100}, {rightNativeX + 160, 300}, {1800, 100, 120, 50}, " 120 \u00D7 50 "},
};

TEST_F(RegionSelectorTwoScreensTest, DragAcrossScreensIsCutAtTheEdgeOfTheScreenItBeganOn)
{
    for (const AcrossTheSeam &c : acrossTheSeam) {
        open();
        RegionSelectorView *view = coordinator.panels()[c.startScreen]->selectorView();
        dragAndHold(c.from, c.to);
        // The label is read while the button is still held. Only the release ends the selection.
        EXPECT_TRUE(waitUntil([&] { return view->dimensionLabelText() == QString::fromUtf8(c.label); }, 2000))
            << c.name << ": " << view->dimensionLabelText().value_or(QString()).toStdString();
        input.release();
        const Selection selection = result();
        ASSERT_TRUE(selection) << c.name;
        EXPECT_EQ(selection->rect, c.highlighted) << c.name;
        EXPECT_EQ(selection->display, screens.screens()[c.startScreen].id) << c.name;
        // The overlays must close before the next case opens them again.
        waitForClosing();
    }
}

TEST_F(RegionSelectorTwoScreensTest, ACaptureDraggedAcrossScreensSavesExactlyWhatWasHighlighted)
{
    // The root pattern lasts for the whole test and is removed when `desktop` goes out of scope.
    RootPattern desktop;
    ScreenCaptureService service(capture, screens, ownWindows);
    QList<CaptureResult> completed;
    CaptureManager manager(managerDependencies(service));
    manager.setOnCaptureComplete([&](const CaptureResult &result) { completed.append(result); });
    for (const AcrossTheSeam &c : acrossTheSeam) {
        completed.clear();
        // The flow task is kept alive while the drag runs. The completion callback is what reports
        // its end.
        QCoro::Task<void> flow = manager.captureRegion();
        ASSERT_TRUE(waitUntil([this] { return coordinator.isReady(); })) << c.name;
        dragAndHold(c.from, c.to);
        input.release();
        ASSERT_TRUE(waitUntil([&] { return !completed.isEmpty(); }, 15000)) << c.name;

        const ScreenInfo screen = screens.screens()[c.startScreen];
        const CaptureResult &result = completed.first();
        EXPECT_EQ(result.mode, CaptureMode::region(c.highlighted, screen.id)) << c.name;
        EXPECT_EQ(result.rect, c.highlighted) << c.name;
        // The capture leaves this program's windows out (the scenes, which
        // the frozen screen shows): it holds the desktop's own pattern at
        // the highlighted root pixels.
        const QRectF local = c.highlighted.toQRectF().translated(-QPointF(screen.logicalGeometry.topLeft()));
        // The global logical selection becomes native root pixels of the start screen. For right
        // to left, local {0, 100, 100, 300} at ratio 2 gives native origin (1920, 200) and size
        // 200x600. For left to right, ratio 1 leaves it at {1800, 100, 120, 50}.
        const QRect native(screen.nativeGeometry.topLeft() + (local.topLeft() * screen.devicePixelRatio).toPoint(),
            (local.size() * screen.devicePixelRatio).toSize());
        QImage image = result.image.convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        // Equality with the root pattern means none of the scenes or overlays made it into the
        // saved image.
        EXPECT_TRUE(image == RootPattern::picture(native)) << c.name;
        waitForClosing();
    }
}

// The pointer at the key is read from the X server's key event, in root
// pixels: on the dense screen it is two of them to one logical pixel.
TEST_F(RegionSelectorTwoScreensTest, SpaceMovesFromThePointerAtTheKeyOnTheDenseScreen)
{
    open();
    input.deliverAtOnce([&] {
        const QPoint from = rightNative({100, 100});
        input.moveTo(from.x(), from.y());
        input.press();
        for (const QPointF local : {QPointF(200, 150), QPointF(300, 200)}) {
            const QPoint p = rightNative(local);
            input.moveTo(p.x(), p.y());
        }
        // Holding space while dragging moves the whole rectangle instead of resizing it. The
        // selection is 100,100 to 300,200 when space goes down.
        input.keyDown(keysym::space);
        const QPoint moved = rightNative({330, 180});
        input.moveTo(moved.x(), moved.y());
        input.release();
        input.keyUp(keysym::space);
    });
    const Selection selection = result();
    ASSERT_TRUE(selection);
    // The pointer moves from (300, 200) to (330, 180) with space held. That shifts the 200x100
    // rectangle by (30, -20), to local (130, 80).
    EXPECT_EQ(selection->rect, (Rect {1920 + 130, 80, 200, 100}));
}

TEST_F(RegionSelectorTwoScreensTest, MagnifierOnTheDenseScreenReadsNativePixels)
{
    open();
    const QPoint marked = DesktopScene::markedPixel();
    const QPoint native = rightNative(marked);
    input.moveTo(native.x(), native.y());
    input.keyDown(keysym::controlLeft);
    RegionSelectorView *rightView = coordinator.panels()[1]->selectorView();
    // A magnifier appears only on the panel under the pointer, and the left one stays without.
    ASSERT_TRUE(waitUntil([&] { return rightView->magnifierView() != nullptr; }));
    EXPECT_EQ(coordinator.panels()[0]->selectorView()->magnifierView(), nullptr);
    MagnifierView *magnifier = rightView->magnifierView();
    ASSERT_TRUE(waitUntil([&] { return magnifier->cursorPosition() == QPointF(marked); }));
    // The coordinate text shows the marked logical pixel as (350, 250). It is sampled at twice
    // that, (700, 500), in the native picture.
    EXPECT_EQ(magnifier->samplePixel(), marked * rightRatio);
    EXPECT_EQ(magnifier->colorHexAtCursor(), QStringLiteral("#FF2040"));
    EXPECT_EQ(magnifier->coordinateText(), QStringLiteral("(350, 250)"));

    // One logical pixel on is two native pixels on.
    input.moveTo(native.x() + rightRatio, native.y());
    // One logical step right moves the sample two native pixels, from x 700 to 702.
    ASSERT_TRUE(waitUntil([&] { return magnifier->cursorPosition() == QPointF(351, 250); }, 1000));
    EXPECT_EQ(magnifier->samplePixel(), QPoint(702, 500));
    EXPECT_EQ(magnifier->colorHexAtCursor(), QStringLiteral("#1E90FF"));
    EXPECT_EQ(magnifier->coordinateText(), QStringLiteral("(351, 250)"));
    input.moveTo(native.x(), native.y());
    // A predicate that never holds makes this an 80 ms pause before the screenshot.
    waitUntil([] { return false; }, 80);
    saveShot(grabRoot(QGuiApplication::screens()[1]), QStringLiteral("region-dense-screen-magnifier"));

    input.keyUp(keysym::controlLeft);
    // Escape ends the selection with no result.
    input.tap(keysym::escape);
    EXPECT_FALSE(result());
}
