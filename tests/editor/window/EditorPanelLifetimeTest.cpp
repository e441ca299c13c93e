#include "editor/window/EditorPanel.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace framelark;

// Work that reads the window's drawing memory on another thread keeps the
// window, and so that memory, until it ends: the window asked to go while
// the work still runs waits for it.
TEST(EditorPanel, StaysUntilTheWorkReadingItsMemoryEnds)
{
    std::atomic<bool> deleting = false;
    std::atomic<bool> release = false;
    std::atomic<bool> gone = false;
    std::atomic<bool> endedWhileThere = false;
    auto *panel = new EditorPanel;
    QObject::connect(panel, &QObject::destroyed, [&] { gone = true; });
    QFuture<void> work = QtConcurrent::run([&] {
        while (!release)
            std::this_thread::yield();
        endedWhileThere = !gone;
    });
    panel->holdUntilDone(work);
    // The work ends only once the window is being deleted.
    std::thread releaser([&] {
        while (!deleting)
            std::this_thread::yield();
        release = true;
    });
    deleting = true;
    delete panel;
    EXPECT_TRUE(work.isFinished());
    releaser.join();
    work.waitForFinished();
    EXPECT_TRUE(endedWhileThere);
}
