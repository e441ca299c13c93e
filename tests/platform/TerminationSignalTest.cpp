/*
 * Checks that a TerminationSignal watcher turns SIGTERM into a call made later from the event
 * loop, that two more signals give at least one more call, and that destroying the watcher puts
 * back the handler installed before it.
 */
#include "platform/TerminationSignal.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace framelark;

namespace {

void earlierHandler(int) { }

} // namespace

TEST(TerminationSignal, deliversSigtermOnTheEventLoopAndGivesTheHandlerBack)
{
    struct sigaction earlier {
    };
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(::sigaction(SIGTERM, &earlier, nullptr), 0);
    {
        int calls = 0;
        TerminationSignal watcher([&] { ++calls; });
        ASSERT_TRUE(watcher.isInstalled());
        ::raise(SIGTERM);
        // Only the event loop runs the call, never the signal handler.
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        ASSERT_TRUE(test::waitUntil([&] { return calls >= 2; }));
    }
    struct sigaction now {
    };
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &earlierHandler);
    // Resets SIGTERM to the default so the test's handler does not outlive this test.
    signal(SIGTERM, SIG_DFL);
}
