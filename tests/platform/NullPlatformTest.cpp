#include "platform/NullPlatform.h"

#include "platform/Clipboard.h"
#include "platform/Compositor.h"
#include "platform/DisplayCapture.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyEventPointer.h"
#include "platform/KeyEventPointers.h"
#include "platform/Notifications.h"
#include "platform/OverlaySurface.h"
#include "platform/OverlaySurfaces.h"
#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"
#include "platform/ScreenAccess.h"
#include "platform/Screens.h"
#include "platform/ScrollInput.h"
#include "platform/WindowDeparture.h"
#include "platform/Windows.h"
#include "platform/Workspace.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QKeyEvent>
#include <QUrl>

#include <gtest/gtest.h>

using namespace framelark;

// Every request that can fail fails, and says so as each part's callers
// read a failure; those that cannot fail do nothing and wait for nothing.
// (Access to the screens is not refused: each grab is.)
TEST(NullPlatform, refusesEveryRequest)
{
    NullPlatform desktop;

    EXPECT_TRUE(desktop.screens().screens().isEmpty());
    EXPECT_FALSE(desktop.screens().primary());
    EXPECT_FALSE(desktop.screens().screenAt(QPointF(0, 0)));
    EXPECT_FALSE(desktop.screenAccess().openSettings());
    EXPECT_FALSE(test::runTask(desktop.displayCapture().captureDisplay(1)));
    EXPECT_FALSE(test::runTask(desktop.displayCapture().captureDisplayPart(1, QRect(0, 0, 10, 10))));
    EXPECT_FALSE(test::runTask(desktop.makeDisplayCapture(desktop.screens())->captureDisplay(1)));
    EXPECT_TRUE(test::runTask(desktop.windows().listWindows()).isEmpty());
    EXPECT_FALSE(test::runTask(desktop.windows().captureWindow(1)));
    EXPECT_FALSE(desktop.scrollInput().start(QRect(0, 0, 100, 100)));
    EXPECT_FALSE(desktop.scrollInput().take().observed);
    EXPECT_FALSE(desktop.makeGlobalHotKeys()->registerHotKey(1, {Qt::Key_4, Qt::ControlModifier | Qt::MetaModifier}));
    EXPECT_FALSE(desktop.clipboard().setPng(QByteArray("png"), QImage(1, 1, QImage::Format_RGB32)));
    EXPECT_FALSE(desktop.clipboard().setText(QStringLiteral("text")));
    EXPECT_FALSE(desktop.workspace().openUrl(QUrl(QStringLiteral("file:///tmp"))));
    EXPECT_FALSE(desktop.workspace().revealFile(QStringLiteral("/tmp")));
    EXPECT_FALSE(desktop.compositor().isActive());
    EXPECT_FALSE(desktop.ownWindows().shownOver(QRect(0, 0, 100, 100)));
}

// A notification is answered, and answered as not shown, so that what waits
// on it goes on.
TEST(NullPlatform, answersANotificationAsNotShown)
{
    NullPlatform desktop;
    std::optional<bool> taken;
    desktop.notifications().post(QStringLiteral("summary"), QStringLiteral("body"),
        [&](std::optional<quint32> id) { taken = id.has_value(); });
    EXPECT_EQ(taken, false);
    // One posted without an answer wanted is dropped too.
    desktop.notifications().post(QStringLiteral("summary"), QStringLiteral("body"));
}

// What a flow holds while it runs exists and waits for nothing: nothing of
// ours is hidden or leaving, a surface draws nowhere, and no key was seen.
TEST(NullPlatform, whatAFlowHoldsWaitsForNothing)
{
    NullPlatform desktop;
    const std::unique_ptr<OwnWindowsHider> hider = desktop.ownWindows().hide(QRect(0, 0, 100, 100));
    ASSERT_TRUE(hider);
    EXPECT_EQ(hider->hiddenCount(), 0);
    EXPECT_TRUE(test::runTask(hider->gone(std::chrono::milliseconds(10000))));
    const std::unique_ptr<WindowDeparture> departure = desktop.ownWindows().departureOf({});
    ASSERT_TRUE(departure);
    EXPECT_TRUE(departure->isEmpty());
    EXPECT_TRUE(test::runTask(departure->gone(std::chrono::milliseconds(10000))));
    const std::unique_ptr<OverlaySurface> surface = desktop.overlaySurfaces().surfaceFor(1);
    ASSERT_TRUE(surface);
    EXPECT_FALSE(surface->canDim());
    const std::unique_ptr<KeyEventPointer> pointer = desktop.keyEventPointers().watch(desktop.screens());
    ASSERT_TRUE(pointer);
    const QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(pointer->pointerAt(key));
}
