#include "platform/ProcessMemory.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace framelark;

namespace {

// This process's command line, as main received it.
std::vector<QByteArray> commandLine()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    file.open(QIODevice::ReadOnly);
    std::vector<QByteArray> arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        if (!argument.isEmpty())
            arguments.push_back(argument);
    return arguments;
}

} // namespace

// Run by the test below as a child: starts itself again with huge pages and
// reports what it sees afterwards.
TEST(ProcessMemoryChild, StartsWithHugePages)
{
    if (qEnvironmentVariable("FRAMELARK_MEMORY_CHILD").isEmpty())
        GTEST_SKIP() << "run by ProcessMemoryTest";
    std::vector<QByteArray> arguments = commandLine();
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ProcessMemory::startWithHugePages(argv.data());

    // A large block, written once: glibc asks for huge pages for it.
    constexpr size_t size = size_t(16) << 20;
    auto *block = static_cast<char *>(std::malloc(size));
    std::memset(block, 1, size);
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    rollup.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(rollup.readAll());
    const auto huge = QRegularExpression(QStringLiteral("AnonHugePages:\\s+(\\d+) kB")).match(text);
    std::printf("huge pages: %d\n", int(huge.hasMatch() && huge.captured(1).toLongLong() >= 8192));
    std::free(block);
    std::printf("tunables now: %s\n", qgetenv("GLIBC_TUNABLES").constData());
}

// glibc reads the setting only at start: the program starts itself again
// (same process, same arguments) with it, and the programs it starts later
// find the user's own setting.
TEST(ProcessMemoryTest, TheProgramRestartsItselfOnceWithHugePagesAndLeavesNoTrace)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator replaces glibc's, whose tunables then do nothing";
#endif
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const bool hugePagesOffered = mode.open(QIODevice::ReadOnly) && !mode.readAll().contains("[never]");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FRAMELARK_MEMORY_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=5"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProcessMemoryChild.*")});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitCode(), 0);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    if (hugePagesOffered) {
        EXPECT_EQ(output.count(QStringLiteral("huge pages: 1\n")), 1) << output.toStdString();
    }
    EXPECT_EQ(output.count(QStringLiteral("tunables now: glibc.malloc.tcache_count=5\n")), 1) << output.toStdString();
}
