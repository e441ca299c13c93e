#include "OverlayTestSupport.h"

#include "capture/DisplayIDLookup.h"
#include "capture/MagnifierView.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/RegionSelectorPanel.h"
#include "capture/RegionSelectorView.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11Screens.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

using Selection = std::optional<RegionSelectionResult>;

// The right screen's top-left in root (native) pixels, and its ratio.
constexpr int rightNativeX = 1920;
constexpr int rightRatio = 2;

class RegionSelectorTwoScreensTest : public OverlayTest<Selection>
{
protected:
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
        ASSERT_EQ(list[1].logicalGeometry, QRect(1920, 0, 640, 512));
        ASSERT_EQ(list[1].devicePixelRatio, rightRatio);
        input.moveTo(100, 100);
    }

    void TearDown() override
    {
        coordinator.cancel();
        waitForClosing();
    }

    void open()
    {
        openWith(coordinator.selectRegion(), [this] { return coordinator.isReady(); });
    }

    // A root pixel on the right screen, from logical coordinates of that
    // screen.
    static QPoint rightNative(QPointF local)
    {
        return {rightNativeX + int(local.x() * rightRatio), int(local.y() * rightRatio)};
    }

    static inline DesktopScene *left = nullptr;
    static inline DesktopScene *right = nullptr;
    X11Screens screens;
    X11DisplayCapture capture {screens};
    XTestInput input;
    RegionSelectorCoordinator coordinator {screens, capture};
};

} // namespace

TEST_F(RegionSelectorTwoScreensTest, EveryScreenHasItsPanelOverItsOwnPicture)
{
    open();
    ASSERT_EQ(coordinator.panels().size(), 2);
    const QList<ScreenInfo> list = screens.screens();
    for (qsizetype i = 0; i < list.size(); ++i) {
        RegionSelectorPanel *panel = coordinator.panels()[i];
        EXPECT_EQ(panel->targetScreen().id, list[i].id);
        EXPECT_EQ(panel->geometry(), list[i].logicalGeometry);
        const QImage &background = panel->selectorView()->background();
        EXPECT_EQ(background.size(), list[i].nativeGeometry.size());
        EXPECT_EQ(background.devicePixelRatio(), list[i].devicePixelRatio);
    }
    saveShot(grabRoot(QGuiApplication::screens()[1]), QStringLiteral("region-dense-screen-idle"));
}

TEST_F(RegionSelectorTwoScreensTest, DragOnTheDenseScreenGivesGlobalLogicalCoordinates)
{
    open();
    const QPoint from = rightNative({100, 50});
    const QPoint to = rightNative({300, 250});
    input.drag(from, to);
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {2020, 50, 200, 200}));
    EXPECT_EQ(displayID(screens, selection->rect.center().toQPointF()), screens.screens()[1].id);
}

TEST_F(RegionSelectorTwoScreensTest, DragAcrossScreensStaysWithTheScreenItBeganOn)
{
    open();
    input.drag({1800, 100}, rightNative({80, 150}));
    const Selection selection = result();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->rect, (Rect {1800, 100, 200, 50}));
    EXPECT_EQ(displayID(screens, selection->rect.center().toQPointF()), screens.screens()[0].id);
}

TEST_F(RegionSelectorTwoScreensTest, MagnifierOnTheDenseScreenReadsNativePixels)
{
    open();
    const QPoint marked = DesktopScene::markedPixel();
    const QPoint native = rightNative(marked);
    input.moveTo(native.x(), native.y());
    input.keyDown(keysym::controlLeft);
    RegionSelectorView *rightView = coordinator.panels()[1]->selectorView();
    ASSERT_TRUE(waitUntil([&] { return rightView->magnifierView() != nullptr; }));
    EXPECT_EQ(coordinator.panels()[0]->selectorView()->magnifierView(), nullptr);
    MagnifierView *magnifier = rightView->magnifierView();
    ASSERT_TRUE(waitUntil([&] { return magnifier->cursorPosition() == QPointF(marked); }));
    EXPECT_EQ(magnifier->samplePixel(), marked * rightRatio);
    EXPECT_EQ(magnifier->colorHexAtCursor(), QStringLiteral("#FF2040"));
    EXPECT_EQ(magnifier->coordinateText(), QStringLiteral("(350, 250)"));

    // One logical pixel on is two native pixels on.
    input.moveTo(native.x() + rightRatio, native.y());
    ASSERT_TRUE(waitUntil([&] { return magnifier->cursorPosition() == QPointF(351, 250); }, 1000));
    EXPECT_EQ(magnifier->samplePixel(), QPoint(702, 500));
    EXPECT_EQ(magnifier->colorHexAtCursor(), QStringLiteral("#1E90FF"));
    EXPECT_EQ(magnifier->coordinateText(), QStringLiteral("(351, 250)"));
    input.moveTo(native.x(), native.y());
    waitUntil([] { return false; }, 80);
    saveShot(grabRoot(QGuiApplication::screens()[1]), QStringLiteral("region-dense-screen-magnifier"));

    input.keyUp(keysym::controlLeft);
    input.tap(keysym::escape);
    EXPECT_FALSE(result());
}
