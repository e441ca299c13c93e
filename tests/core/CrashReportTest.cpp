// What a test program writes when a crash ends it (every test program's main
// sets this up).

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

[[gnu::noinline]] void crash()
{
    // No core file in the build folder for a crash made on purpose.
    const rlimit none {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

// Run only by the test below, in a program of its own.
TEST(CrashReport, DISABLED_crashesOnPurpose)
{
    crash();
}

// A log too long for its reader (a CI page) is often shown by its head and
// its tail alone. The tail of the report names the test the crash ended, and
// the frames run from main inward, so those nearest the fault are the last.
TEST(CrashReport, itsTailNamesTheTestAndEndsWithTheFramesNearestTheFault)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports crashes itself";
#endif
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=CrashReport.DISABLED_crashesOnPurpose"),
            QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForFinished(framelark::test::scaledMs(30000)));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    QStringList lines = said.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ASSERT_GE(lines.size(), 3) << said.toStdString();
    EXPECT_EQ(lines.last().toStdString(),
        "*** Fatal signal SEGV (Segmentation fault) in CrashReport.DISABLED_crashesOnPurpose, "
        "received in the innermost frames above")
        << said.toStdString();
    // The outermost frames first: the program's entry, then the C library's
    // start of main.
    const qsizetype header = lines.indexOf(QRegularExpression(QStringLiteral(".*outermost frame first.*")));
    ASSERT_GE(header, 0) << said.toStdString();
    ASSERT_GT(lines.size(), header + 2) << said.toStdString();
    EXPECT_TRUE(lines[header + 2].contains(QStringLiteral("__libc_start_main"))) << said.toStdString();
}
