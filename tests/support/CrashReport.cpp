#include "support/CrashReport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace framelark::test {

// An address sanitizer build reports crashes itself, better.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Filled in outside the handler, read inside it: a handler may only call
// functions that are safe in a signal handler, so the test's name is kept
// ready as plain characters.
char runningTest[512] = "(no test running)";

class RunningTestName : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::snprintf(runningTest, sizeof runningTest, "%s.%s", info.test_suite_name(), info.name());
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        std::snprintf(runningTest, sizeof runningTest, "(after %s.%s)", info.test_suite_name(), info.name());
    }
};

void write(const char *text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void writeWhat(int signal)
{
    write("*** Fatal signal ");
    write(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    write(" (");
    write(sigdescr_np(signal) ? sigdescr_np(signal) : "unknown");
    write(") in ");
    write(runningTest);
}

void report(int signal)
{
    // A log too long for its reader is often shown by its head and its tail
    // alone. The frames go from the outermost (main) in to the one that
    // received the signal, and which test it ended is said again last: the
    // tail by itself names the test and the frames nearest the fault. This
    // handler's own frame is left out.
    write("\n");
    writeWhat(signal);
    write("; stack, outermost frame first (addr2line -Cfe PROGRAM +OFFSET names a frame of the program):\n");
    void *frames[64];
    const int count = backtrace(frames, 64);
    for (int i = count - 1; i >= 1; --i)
        backtrace_symbols_fd(&frames[i], 1, STDERR_FILENO);
    writeWhat(signal);
    write(", received in the innermost frames above\n");
    // SA_RESETHAND has put the default action back: raising again ends the
    // program by the same signal, so the exit status and a core file say
    // what happened.
    raise(signal);
}

} // namespace
#endif

void installCrashReport()
{
#if !defined(__SANITIZE_ADDRESS__)
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestName);
    // backtrace() loads libgcc on its first call, which must not happen in
    // the handler.
    void *warmUp[1];
    backtrace(warmUp, 1);
    static char alternateStack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = report;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
#endif
}

} // namespace framelark::test
