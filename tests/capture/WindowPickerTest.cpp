/*
 * Drives WindowPickerCoordinator on a live X11 desktop through the OverlayTest base: three
 * coloured windows are shown once for the whole suite, each test builds a picker over either the
 * real window list or a ListedWindows list it fills, and XTestInput moves the pointer, clicks and
 * taps keys. A test opens the picker, waits until hover settles on the expected window, then
 * checks the overlay view's state, a grab of the root window, the pick result, or the input grabs
 * and focus. A wrapped display capture counts capture calls and a wrapped surface counts pixels
 * sent. TearDown cancels the picker before the next test starts.
 */
#include "OverlayTestSupport.h"

#include "capture/RegionSelectorCoordinator.h"
#include "capture/WindowPickerCoordinator.h"
#include "capture/WindowPickerOverlayView.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11KeyEventPointer.h"
#include "platform/X11OverlaySurface.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11Screens.h"
#include "platform/X11Windows.h"
#include "support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

using Pick = std::optional<WindowInfo>;

// The title is derived from the application name, so an empty name still yields a title; the flags
// default to on screen and normal level.
WindowInfo windowInfo(WindowID id, const QRect &frame, const QString &app, bool onScreen = true, bool normal = true)
{
    WindowInfo info;
    info.id = id;
    info.title = app + QStringLiteral(" window");
    info.applicationName = app;
    info.frame = frame;
    info.isOnScreen = onScreen;
    info.isNormalLevel = normal;
    return info;
}

class WindowPickerTest : public OverlayTest<Pick>
{
protected:
    // Back spans 200..900 by 200..700 and front 600..1200 by 400..800, so they overlap over
    // 600..900 by 400..700; small sits inside back's upper left, too small to pick.
    static void SetUpTestSuite()
    {
        scene = new DesktopScene;
        back = showColoredWindow(backFrame, QColor(200, 70, 60), QStringLiteral("Back"));
        front = showColoredWindow(frontFrame, QColor(70, 160, 90), QStringLiteral("Front"));
        small = showColoredWindow(smallFrame, QColor(240, 200, 40), QStringLiteral("Small"));
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation, the scene last.
        delete small;
        delete front;
        delete back;
        delete scene;
    }

    void SetUp() override
    {
        // The pointer starts at 1700,900, away from all three windows, so no test begins hovering
        // one of them.
        input.moveTo(1700, 900);
        usePicker(desktopWindows);
    }

    // Picks among the desktop's real windows, or among a list the test gives.
    void usePicker(Windows &windows)
    {
        // Assigning destroys any previous picker, so a test may switch between the desktop list
        // and its own list before opening.
        picker = std::make_unique<WindowPickerCoordinator>(screens, capture, windows, ownWindows, overlays, surfaces);
    }

    void TearDown() override
    {
        // Cancelling first ends any selection still open; the wait then keeps one test's overlay
        // from reaching the next.
        picker->cancel();
        waitForClosing();
    }

    void open()
    {
        // Starts the selection and returns only once the picker reports it is ready for input.
        openWith(picker->selectWindow(), [this] { return picker->isReady(); });
    }

    // The widget's native window id is what the picker reports, so cases can name windows by
    // widget.
    static WindowID idOf(QWidget *window) { return WindowID(window->winId()); }

    std::optional<WindowID> hovered() const
    {
        // Empty when the overlay hovers nothing, so it compares directly with an expected optional
        // id.
        const auto &window = picker->overlayView()->hoveredWindow();
        return window ? std::optional<WindowID>(window->id) : std::nullopt;
    }

    static inline const QRect backFrame {200, 200, 700, 500};
    static inline const QRect frontFrame {600, 400, 600, 400};
    static inline const QRect smallFrame {250, 250, 80, 60};
    static inline DesktopScene *scene = nullptr;
    static inline QWidget *back = nullptr;
    static inline QWidget *front = nullptr;
    static inline QWidget *small = nullptr;

    X11Screens screens;
    X11DisplayCapture displayCapture {screens};
    // Counts every capture request; the cases with nothing to pick expect zero.
    CountingDisplayCapture capture {displayCapture};
    X11Windows desktopWindows {screens};
    OverlaySession overlays;
    X11OwnWindows ownWindows;
    X11OverlaySurfaces surfaces;
    // Filled by the tests that give their own list instead of the desktop's.
    ListedWindows listed;
    XTestInput input;
    std::unique_ptr<WindowPickerCoordinator> picker;
};

} // namespace

TEST_F(WindowPickerTest, HoverHighlightsTheWindowTheUserSeesWithItsLabel)
{
    open();
    const struct {
        QPoint pointer;
        QWidget *window;
    } cases[] = {
        // Where the two overlap the front one is seen and highlighted.
        {{700, 500}, front},
        {{300, 650}, back},
        // A window too small to pick covers the one below it: nothing.
        {{280, 280}, nullptr},
        // The desktop: nothing.
        {{1500, 100}, nullptr},
        {{1000, 700}, front},
    };
    for (const auto &c : cases) {
        const std::optional<WindowID> expected = c.window ? std::optional(idOf(c.window)) : std::nullopt;
        input.moveTo(c.pointer.x(), c.pointer.y());
        // Hover follows the pointer asynchronously, so each case waits for it rather than reading
        // it at once.
        EXPECT_TRUE(waitUntil([&] { return hovered() == expected; }, 1000)) << c.pointer.x() << "," << c.pointer.y();
    }
    const WindowInfo &shown = *picker->overlayView()->hoveredWindow();
    EXPECT_EQ(shown.frame, frontFrame);
    ASSERT_FALSE(shown.applicationName.isEmpty());
    // The label is the application name padded with one space on each side.
    EXPECT_EQ(WindowPickerOverlayView::labelText(shown), QLatin1Char(' ') + shown.applicationName + QLatin1Char(' '));

    // A predicate that never holds turns the wait into a short pause for the overlay to repaint
    // before the grab.
    waitUntil([] { return false; }, 50);
    const QImage shot = grabRoot();
    saveShot(shot, QStringLiteral("picker-hover"));
    // The highlighted window is dimmed once, the rest twice, and the outline
    // runs just outside it.
    const QColor inside = shot.pixelColor(1000, 600);
    // Inside the highlighted front window green 160 is dimmed once to 0.7 of it, 112; back's red
    // 200 is dimmed twice to 0.49 of it, 98; each within 3.
    const QColor outside = shot.pixelColor(500, 650);
    EXPECT_NEAR(inside.green(), qRound(160 * 0.7), 3);
    EXPECT_NEAR(outside.red(), qRound(200 * 0.49), 3);
    // Three pixels right of front's last column lies on the outline, which is mostly blue.
    const QColor outline = shot.pixelColor(frontFrame.right() + 3, 600);
    EXPECT_GT(outline.blue(), 200);
    EXPECT_LT(outline.red(), 60);
    const QRectF label = *picker->overlayView()->labelRect();
    // The label sits 8 above the frame's top edge, centred on the frame horizontally.
    EXPECT_NEAR(label.bottom(), frontFrame.top() - 8, 0.01);
    EXPECT_NEAR(label.center().x(), QRectF(frontFrame).center().x(), 0.5);
}

// The frozen picture under two fills of the dimming colour, pixel for pixel,
// wherever nothing is drawn above it, and under one inside the highlighted
// window, as the pointer goes from window to window and over the desktop:
// the parts the server dims and brings back and the parts composed here
// agree, and a window left is dimmed like the rest again.
TEST_F(WindowPickerTest, DimmedPictureIsExactlyThePictureUnderTheDimmingColour)
{
    open();
    // The frozen background is converted to the grab's format so pixels compare one for one.
    const QImage picture = picker->overlayView()->background().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // The expected results are composed here with QPainter from the same picture, so the overlay's
    // dimming must blend exactly as QPainter does.
    QImage once = picture;
    QImage twice = picture;
    {
        QPainter painter(&once);
        painter.fillRect(once.rect(), WindowPickerOverlayView::dimmingColor());
    }
    {
        QPainter painter(&twice);
        painter.fillRect(twice.rect(), WindowPickerOverlayView::dimmingColor());
        painter.fillRect(twice.rect(), WindowPickerOverlayView::dimmingColor());
    }
    // Parts of one window clear of the other's outline and label.
    const QRect backOnly(210, 210, 370, 170);
    const QRect frontOnly(920, 720, 270, 70);
    const struct {
        QPoint pointer;
        QWidget *window;
        QList<QRect> twiceToo;
    } steps[] = {
        {{1000, 700}, front, {backOnly}},
        {{300, 650}, back, {frontOnly}},
        {{1500, 100}, nullptr, {backOnly, frontOnly}},
        {{1000, 700}, front, {backOnly}},
    };
    // The walk goes front, back, desktop and front again, so a window that loses the highlight
    // must return to double dimming.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.window ? step.window->windowTitle().toStdString() : "desktop");
        input.moveTo(step.pointer.x(), step.pointer.y());
        const std::optional<WindowID> wanted = step.window ? std::optional(idOf(step.window)) : std::nullopt;
        ASSERT_TRUE(waitUntil([&] { return hovered() == wanted; }));
        // Inset by 10 so the once-dimmed check stays clear of the outline around the window.
        const QRect inside = step.window ? step.window->geometry().adjusted(10, 10, -10, -10) : QRect();
        // Away from the highlight, its label and the instructions at the bottom.
        QList<QRect> dimmedTwice = {QRect(0, 0, 1920, 160), QRect(0, 160, 190, 650), QRect(1220, 160, 700, 650)};
        dimmedTwice += step.twiceToo;
        const auto exact = [&](const QImage &shot) {
            // Sums differing pixels over all areas; zero means the whole frame matches.
            qsizetype differing = inside.isEmpty() ? 0 : differingPixels(shot, once, inside);
            for (const QRect &area : dimmedTwice)
                differing += differingPixels(shot, twice, area);
            return differing;
        };
        // The frame is drawn after the hover moved: wait for it.
        QImage shot;
        // Grabs are repeated until one is exact, since the overlay may still show the previous
        // hover.
        EXPECT_TRUE(waitUntil([&] {
            shot = grabRoot().convertToFormat(QImage::Format_RGB32);
            return exact(shot) == 0;
        }));
        // Checked per area again so a failure names the area that differs.
        if (!inside.isEmpty()) {
            EXPECT_EQ(differingPixels(shot, once, inside), 0);
        }
        for (const QRect &area : dimmedTwice) {
            EXPECT_EQ(differingPixels(shot, twice, area), 0) << area.x() << "," << area.y();
        }
        if (exact(shot) != 0)
            saveShot(shot, QStringLiteral("picker-exact"));
    }
}

namespace {

// The X11 surfaces, counting the pixels sent to them.
class CountedSurfaces : public OverlaySurfaces
{
public:
    // Each surface wraps the real X11 one and adds the size of every put to the shared counter;
    // every other call passes straight through.
    std::unique_ptr<OverlaySurface> surfaceFor(quint32 window) override
    {
        return std::make_unique<Counted>(m_real.surfaceFor(window), sent);
    }

    qint64 sent = 0;

private:
    class Counted : public OverlaySurface
    {
    public:
        Counted(std::unique_ptr<OverlaySurface> real, qint64 &sent)
            : m_real(std::move(real))
            , m_sent(sent)
        { }
        bool canDim() const override { return m_real->canDim(); }
        void dim(const QRect &area, const QColor &colour) override { m_real->dim(area, colour); }
        void put(const QImage &pixels, QPoint at) override
        {
            // Width times height is taken in 64 bits so large images add up without overflow.
            m_sent += qint64(pixels.width()) * pixels.height();
            m_real->put(pixels, at);
        }
        bool keepShown() override { return m_real->keepShown(); }
        void restore(const QRect &area) override { m_real->restore(area); }
        void flush() override { m_real->flush(); }
        void onLostPixels(std::function<void(const QRect &)> handler) override
        {
            m_real->onLostPixels(std::move(handler));
        }

    private:
        std::unique_ptr<OverlaySurface> m_real;
        // A reference to the owning CountedSurfaces' counter, so all surfaces add to one total.
        qint64 &m_sent;
    };

    X11OverlaySurfaces m_real;
};

} // namespace

// Bringing out a window under the pointer sends its outline and label, not
// its whole area: a browser's window on a large screen is millions of pixels.
TEST_F(WindowPickerTest, AHoveredWindowIsBroughtOutWithoutSendingItsPixels)
{
    CountedSurfaces counted;
    picker = std::make_unique<WindowPickerCoordinator>(screens, capture, desktopWindows, ownWindows, overlays, counted);
    open();
    // Opening sends pixels first; the counts below are measured from after that.
    ASSERT_TRUE(waitUntil([&] { return counted.sent > 0; }));
    for (QWidget *window : {back, front, back}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const qint64 before = counted.sent;
        // Aims 80 left and 40 above the centre: back's centre 550,450 gives 470,410, left of
        // front; front's centre 900,600 gives 820,560, inside front.
        input.moveTo(window->geometry().center().x() - 80, window->geometry().center().y() - 40);
        ASSERT_TRUE(waitUntil([&] { return hovered() == idOf(window); }));
        const qint64 area = qint64(window->width()) * window->height();
        // Back is 700 by 500, 350000 pixels, so one hover may send fewer than 175000.
        EXPECT_LT(counted.sent - before, area / 2);
    }
}

TEST_F(WindowPickerTest, WindowWithoutApplicationIsLabelledUnknown)
{
    // The listed window has back's frame but no application name.
    listed.list = {windowInfo(9, backFrame, QString())};
    usePicker(listed);
    open();
    input.moveTo(300, 650);
    // 300,650 lies inside back's frame, which the listed window shares.
    ASSERT_TRUE(waitUntil([this] { return hovered() == 9u; }, 1000));
    EXPECT_EQ(WindowPickerOverlayView::labelText(*picker->overlayView()->hoveredWindow()), QStringLiteral(" Unknown "));
}

TEST_F(WindowPickerTest, ClickPicksTheTopmostWindowAndTheDesktopPicksNothing)
{
    open();
    // Clicks on the desktop and on the too-small window must leave the picker open.
    input.click(1500, 100);
    EXPECT_FALSE(finished(300));
    input.click(280, 280);
    EXPECT_FALSE(finished(200));
    input.click(700, 500);
    const Pick pick = result();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id, idOf(front));
    EXPECT_EQ(pick->frame, frontFrame);
    // After the pick the overlay is gone and the keyboard can be grabbed again, so the picker
    // released it.
    EXPECT_EQ(picker->overlayView(), nullptr);
    EXPECT_TRUE(input.canGrabKeyboard());
}

TEST_F(WindowPickerTest, EscapeCancelsAndGivesTheInputBack)
{
    // Focus is set before opening; while the picker is open it holds both grabs but leaves focus
    // where it was.
    const unsigned focused = idOf(front);
    input.setInputFocus(focused);
    open();
    EXPECT_EQ(input.inputFocus(), focused);
    EXPECT_FALSE(input.canGrabKeyboard());
    EXPECT_FALSE(input.canGrabPointer());
    input.moveTo(700, 500);
    input.tap(keysym::escape);
    // Escape yields no pick, closes the overlay, releases both grabs and keeps the earlier focus.
    EXPECT_FALSE(result());
    EXPECT_EQ(picker->overlayView(), nullptr);
    EXPECT_TRUE(input.canGrabKeyboard());
    EXPECT_TRUE(input.canGrabPointer());
    EXPECT_EQ(input.inputFocus(), focused);
}

TEST_F(WindowPickerTest, NothingToPickEndsAtOnceWithoutOverlay)
{
    // An empty list, a list holding only a too-small window, and a list whose platform call fails.
    const struct {
        QList<WindowInfo> list;
        bool fail;
    } cases[] = {
        {{}, false},
        {{windowInfo(3, smallFrame, QStringLiteral("Sticky"))}, false},
        {{windowInfo(1, backFrame, QStringLiteral("A"))}, true},
    };
    for (const auto &c : cases) {
        listed.list = c.list;
        listed.fail = c.fail;
        usePicker(listed);
        // A fresh outcome per case, so one case's result cannot satisfy the next.
        outcome = std::make_shared<Outcome<Pick>>();
        running = collect(picker->selectWindow(), outcome);
        EXPECT_TRUE(finished(500));
        EXPECT_FALSE(*outcome->value);
        EXPECT_FALSE(picker->isPicking());
        // No capture call means the picker ended before freezing a picture of the screen.
        EXPECT_EQ(capture.calls, 0);
    }
}

TEST_F(WindowPickerTest, PickableWindowsAreLargeEnoughOnScreenAndNormal)
{
    // The picker's own filter keeps the same windows as the capture service's: at least 100 on
    // each side, on screen and normal, in input order.
    const QList<WindowInfo> all = {
        windowInfo(1, QRect(0, 0, 100, 100), QStringLiteral("a")),
        windowInfo(2, QRect(0, 0, 99, 300), QStringLiteral("b")),
        windowInfo(3, QRect(0, 0, 300, 99), QStringLiteral("c")),
        windowInfo(4, QRect(0, 0, 300, 300), QStringLiteral("d"), false),
        windowInfo(5, QRect(0, 0, 300, 300), QStringLiteral("e"), true, false),
        windowInfo(6, QRect(50, 50, 300, 300), QStringLiteral("f")),
    };
    QList<WindowID> kept;
    for (const auto &w : WindowPickerCoordinator::pickableWindows(all))
        kept.append(w.id);
    EXPECT_EQ(kept, (QList<WindowID> {1, 6}));
}

TEST_F(WindowPickerTest, OnlyOneSelectionOverlayAtATime)
{
    X11KeyEventPointers keyPointers;
    // Shares the picker's overlay session, which decides that only one selection may be open.
    RegionSelectorCoordinator region(screens, capture, ownWindows, overlays, surfaces, keyPointers);
    open();
    auto refusedRegion = std::make_shared<Outcome<std::optional<RegionSelectionResult>>>();
    QCoro::Task<void> regionRun = collect(region.selectRegion(), refusedRegion);
    ASSERT_TRUE(waitUntil([&] { return refusedRegion->done; }, 1000));
    // Both the region selection and a second picker call finish at once with no result while the
    // picker is open.
    EXPECT_FALSE(*refusedRegion->value);
    auto refusedPick = std::make_shared<Outcome<Pick>>();
    QCoro::Task<void> pickRun = collect(picker->selectWindow(), refusedPick);
    ASSERT_TRUE(waitUntil([&] { return refusedPick->done; }, 1000));
    EXPECT_FALSE(*refusedPick->value);

    // The open picker still works.
    EXPECT_TRUE(picker->isReady());
    // Clicking inside back but outside front still picks back with the same open picker.
    input.click(300, 650);
    const Pick pick = result();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id, idOf(back));

    // Once it is closed, a selection may open again.
    auto later = std::make_shared<Outcome<std::optional<RegionSelectionResult>>>();
    QCoro::Task<void> laterRun = collect(region.selectRegion(), later);
    // After the pick a region selection is accepted; escape closes it so the test ends cleanly.
    ASSERT_TRUE(waitUntil([&] { return region.isReady(); }));
    input.tap(keysym::escape);
    ASSERT_TRUE(waitUntil([&] { return later->done; }));
}

TEST_F(WindowPickerTest, LabelOfAWindowAtTheTopStaysOnScreen)
{
    // A window whose top is the screen's top leaves no room for the label above it.
    listed.list = {windowInfo(7, QRect(0, 0, 1920, 600), QStringLiteral("Browser"))};
    usePicker(listed);
    open();
    input.moveTo(900, 300);
    ASSERT_TRUE(waitUntil([this] { return hovered() == 7u; }, 1000));
    const QRectF label = *picker->overlayView()->labelRect();
    EXPECT_GE(label.top(), 0);
    // The label is placed 8 below the top edge instead of above the window.
    EXPECT_NEAR(label.top(), 8, 0.01);
    waitUntil([] { return false; }, 50);
    saveShot(grabRoot(), QStringLiteral("picker-top-window"));
}
