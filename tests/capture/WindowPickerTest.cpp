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
    static void SetUpTestSuite()
    {
        scene = new DesktopScene;
        back = showColoredWindow(backFrame, QColor(200, 70, 60), QStringLiteral("Back"));
        front = showColoredWindow(frontFrame, QColor(70, 160, 90), QStringLiteral("Front"));
        small = showColoredWindow(smallFrame, QColor(240, 200, 40), QStringLiteral("Small"));
    }
    static void TearDownTestSuite()
    {
        delete small;
        delete front;
        delete back;
        delete scene;
    }

    void SetUp() override
    {
        input.moveTo(1700, 900);
        usePicker(desktopWindows);
    }

    // Picks among the desktop's real windows, or among a list the test gives.
    void usePicker(Windows &windows)
    {
        picker = std::make_unique<WindowPickerCoordinator>(screens, capture, windows, ownWindows, surfaces);
    }

    void TearDown() override
    {
        picker->cancel();
        waitForClosing();
    }

    void open()
    {
        openWith(picker->selectWindow(), [this] { return picker->isReady(); });
    }

    static WindowID idOf(QWidget *window) { return WindowID(window->winId()); }

    std::optional<WindowID> hovered() const
    {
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
    CountingDisplayCapture capture {displayCapture};
    X11Windows desktopWindows {screens};
    X11OwnWindows ownWindows;
    X11OverlaySurfaces surfaces;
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
        EXPECT_TRUE(waitUntil([&] { return hovered() == expected; }, 1000)) << c.pointer.x() << "," << c.pointer.y();
    }
    const WindowInfo &shown = *picker->overlayView()->hoveredWindow();
    EXPECT_EQ(shown.frame, frontFrame);
    ASSERT_FALSE(shown.applicationName.isEmpty());
    EXPECT_EQ(WindowPickerOverlayView::labelText(shown), QLatin1Char(' ') + shown.applicationName + QLatin1Char(' '));

    waitUntil([] { return false; }, 50);
    const QImage shot = grabRoot();
    saveShot(shot, QStringLiteral("picker-hover"));
    // The highlighted window is dimmed once, the rest twice, and the outline
    // runs just outside it.
    const QColor inside = shot.pixelColor(1000, 600);
    const QColor outside = shot.pixelColor(500, 650);
    EXPECT_NEAR(inside.green(), qRound(160 * 0.7), 3);
    EXPECT_NEAR(outside.red(), qRound(200 * 0.49), 3);
    const QColor outline = shot.pixelColor(frontFrame.right() + 3, 600);
    EXPECT_GT(outline.blue(), 200);
    EXPECT_LT(outline.red(), 60);
    const QRectF label = *picker->overlayView()->labelRect();
    EXPECT_NEAR(label.bottom(), frontFrame.top() - 8, 0.01);
    EXPECT_NEAR(label.center().x(), QRectF(frontFrame).center().x(), 0.5);
}

// The frozen picture under two fills of the dimming colour, pixel for pixel,
// wherever nothing is drawn above it, and under one inside the highlighted
// window: the parts the server dims and the parts composed here agree.
TEST_F(WindowPickerTest, DimmedPictureIsExactlyThePictureUnderTheDimmingColour)
{
    open();
    input.moveTo(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return hovered() == idOf(front); }));
    const QImage picture = picker->overlayView()->background().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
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
    // The frame is drawn after the hover moved: wait for the highlight's
    // inside to be there.
    const QRect inside = frontFrame.adjusted(10, 10, -10, -10);
    QImage shot;
    EXPECT_TRUE(waitUntil([&] {
        shot = grabRoot().convertToFormat(QImage::Format_RGB32);
        return differingPixels(shot, once, inside) == 0;
    }));
    saveShot(shot, QStringLiteral("picker-exact"));
    EXPECT_EQ(differingPixels(shot, once, inside), 0);
    // Away from the highlight, its label and the instructions at the bottom.
    EXPECT_EQ(differingPixels(shot, twice, QRect(0, 0, 1920, 340)), 0);
    EXPECT_EQ(differingPixels(shot, twice, QRect(0, 340, 580, 600)), 0);
    EXPECT_EQ(differingPixels(shot, twice, QRect(1220, 340, 700, 600)), 0);
}

TEST_F(WindowPickerTest, WindowWithoutApplicationIsLabelledUnknown)
{
    listed.list = {windowInfo(9, backFrame, QString())};
    usePicker(listed);
    open();
    input.moveTo(300, 650);
    ASSERT_TRUE(waitUntil([this] { return hovered() == 9u; }, 1000));
    EXPECT_EQ(WindowPickerOverlayView::labelText(*picker->overlayView()->hoveredWindow()), QStringLiteral(" Unknown "));
}

TEST_F(WindowPickerTest, ClickPicksTheTopmostWindowAndTheDesktopPicksNothing)
{
    open();
    input.click(1500, 100);
    EXPECT_FALSE(finished(300));
    input.click(280, 280);
    EXPECT_FALSE(finished(200));
    input.click(700, 500);
    const Pick pick = result();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id, idOf(front));
    EXPECT_EQ(pick->frame, frontFrame);
    EXPECT_EQ(picker->overlayView(), nullptr);
    EXPECT_TRUE(input.canGrabKeyboard());
}

TEST_F(WindowPickerTest, EscapeCancelsAndGivesTheInputBack)
{
    const unsigned focused = idOf(front);
    input.setInputFocus(focused);
    open();
    EXPECT_EQ(input.inputFocus(), focused);
    EXPECT_FALSE(input.canGrabKeyboard());
    EXPECT_FALSE(input.canGrabPointer());
    input.moveTo(700, 500);
    input.tap(keysym::escape);
    EXPECT_FALSE(result());
    EXPECT_EQ(picker->overlayView(), nullptr);
    EXPECT_TRUE(input.canGrabKeyboard());
    EXPECT_TRUE(input.canGrabPointer());
    EXPECT_EQ(input.inputFocus(), focused);
}

TEST_F(WindowPickerTest, NothingToPickEndsAtOnceWithoutOverlay)
{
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
        outcome = std::make_shared<Outcome<Pick>>();
        running = collect(picker->selectWindow(), outcome);
        EXPECT_TRUE(finished(500));
        EXPECT_FALSE(*outcome->value);
        EXPECT_FALSE(picker->isPicking());
        EXPECT_EQ(capture.calls, 0);
    }
}

TEST_F(WindowPickerTest, PickableWindowsAreLargeEnoughOnScreenAndNormal)
{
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
    RegionSelectorCoordinator region(screens, capture, ownWindows, surfaces, keyPointers);
    open();
    auto refusedRegion = std::make_shared<Outcome<std::optional<RegionSelectionResult>>>();
    QCoro::Task<void> regionRun = collect(region.selectRegion(), refusedRegion);
    ASSERT_TRUE(waitUntil([&] { return refusedRegion->done; }, 1000));
    EXPECT_FALSE(*refusedRegion->value);
    auto refusedPick = std::make_shared<Outcome<Pick>>();
    QCoro::Task<void> pickRun = collect(picker->selectWindow(), refusedPick);
    ASSERT_TRUE(waitUntil([&] { return refusedPick->done; }, 1000));
    EXPECT_FALSE(*refusedPick->value);

    // The open picker still works.
    EXPECT_TRUE(picker->isReady());
    input.click(300, 650);
    const Pick pick = result();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->id, idOf(back));

    // Once it is closed, a selection may open again.
    auto later = std::make_shared<Outcome<std::optional<RegionSelectionResult>>>();
    QCoro::Task<void> laterRun = collect(region.selectRegion(), later);
    ASSERT_TRUE(waitUntil([&] { return region.isReady(); }));
    input.tap(keysym::escape);
    ASSERT_TRUE(waitUntil([&] { return later->done; }));
}

TEST_F(WindowPickerTest, LabelOfAWindowAtTheTopStaysOnScreen)
{
    listed.list = {windowInfo(7, QRect(0, 0, 1920, 600), QStringLiteral("Browser"))};
    usePicker(listed);
    open();
    input.moveTo(900, 300);
    ASSERT_TRUE(waitUntil([this] { return hovered() == 7u; }, 1000));
    const QRectF label = *picker->overlayView()->labelRect();
    EXPECT_GE(label.top(), 0);
    EXPECT_NEAR(label.top(), 8, 0.01);
    waitUntil([] { return false; }, 50);
    saveShot(grabRoot(), QStringLiteral("picker-top-window"));
}
