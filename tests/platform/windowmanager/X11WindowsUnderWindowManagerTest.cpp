/*
 * Runs X11Windows on a desktop that a window manager frames, through UnderWindowManager, which
 * skips every test when none starts. A listing must report each client topmost first, with the
 * manager's frame as its rectangle. A capture must be the size of the frame, decorations included,
 * with the client's own pixels intact even where another window covers it.
 */
#include "platform/X11Screens.h"
#include "platform/X11Windows.h"

#include "platform/windowmanager/UnderWindowManager.h"
#include "support/PatternWindow.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// The listed entry whose id is the client's native id, or nullopt when it is not listed.
std::optional<WindowInfo> find(const QList<WindowInfo> &list, const QWindow &window)
{
    for (const auto &w : list)
        if (w.id == WindowID(window.winId()))
            return w;
    return std::nullopt;
}

} // namespace

class X11WindowsUnderWindowManagerTest : public UnderWindowManager
{
protected:
    // screens is built first, since windows takes it by reference.
    X11Screens screens;
    X11Windows windows {screens};
};

TEST_F(X11WindowsUnderWindowManagerTest, ListsClientsWithTheirFramesTopmostFirst)
{
    PatternWindow first(QRect(100, 120, 300, 200), patternImage({300, 200}, 1), QStringLiteral("First"));
    PatternWindow second(QRect(500, 120, 300, 200), patternImage({300, 200}, 2), QStringLiteral("Second"));
    ASSERT_TRUE(showFramed(first));
    ASSERT_TRUE(showFramed(second));

    // Each window is raised and activated in turn, so the order is checked both ways.
    for (PatternWindow *top : {&first, &second}) {
        top->raise();
        top->requestActivate();
        PatternWindow *other = top == &first ? &second : &first;
        QList<WindowInfo> list;
        ASSERT_TRUE(waitUntil([&] {
            list = runTask(windows.listWindows());
            const auto a = find(list, *top), b = find(list, *other);
            // Both must be listed before their places are compared; a missing one keeps the wait
            // going.
            return a && b && list.indexOf(*a) < list.indexOf(*b);
        })) << top->title().toStdString();
        const auto info = find(list, *top);
        EXPECT_EQ(info->title, top->title());
        EXPECT_TRUE(info->isOnScreen);
        EXPECT_TRUE(info->isNormalLevel);
        // The frame is the window manager's, around the client.
        EXPECT_EQ(info->frame, top->frameGeometry());
        EXPECT_TRUE(info->frame.contains(top->geometry()));
        // Taller than the client by the title bar and borders the manager adds.
        EXPECT_GT(info->frame.height(), top->geometry().height());
    }
}

TEST_F(X11WindowsUnderWindowManagerTest, PictureHasTheDecorationsAndTheCoveredContent)
{
    const QRect place(200, 200, 320, 240);
    PatternWindow window(place, patternImage(place.size(), 7), QStringLiteral("Pictured"));
    PatternWindow cover(QRect(260, 260, 200, 300), patternImage({200, 300}, 8), QStringLiteral("Cover"));
    ASSERT_TRUE(showFramed(window));
    ASSERT_TRUE(showFramed(cover));
    cover.raise();
    cover.requestActivate();
    // Gives the manager time to restack before the capture.
    QTest::qWait(50);

    const QRect frame = window.frameGeometry();
    const std::optional<QImage> image = runTask(windows.captureWindow(WindowID(window.winId())));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), frame.size());
    // The client's place inside the picture: with the frame at (195, 170) and the client at (200,
    // 200), it is (5, 30), 320 by 240.
    const QRect client(window.geometry().topLeft() - frame.topLeft(), place.size());
    const QImage content = image->copy(client).convertToFormat(QImage::Format_RGB32);
    // Saves the whole picture only when the client's part differs, for inspection.
    if (content != window.picture())
        image->save(testTempDir() + QStringLiteral("/framed-window.png"));
    EXPECT_TRUE(content == window.picture());
}
