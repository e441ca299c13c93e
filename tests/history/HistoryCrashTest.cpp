// Faults that need a second process: a writer killed at the worst moment, and
// two instances of the program over one store.
#include "HistoryTestSupport.h"

#include "history/HistoryIndex.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace framelark;
using namespace framelark::test;

namespace {

const char *childModeVariable = "FRAMELARK_HISTORY_CHILD";
const char *childRootVariable = "FRAMELARK_HISTORY_ROOT";
// announceReady prints this text and Child::waitUntilReady searches the child's output for it, so
// both sides must use the same string.
const char *readyMarker = "HISTORY-CHILD-READY";

void announceReady()
{
    std::fputs(readyMarker, stdout);
    std::fputs("\n", stdout);
    // stdout is a pipe to the parent here, so stdio buffers it fully; without the flush the marker
    // could sit in the child's buffer while the parent waits out its whole timeout.
    std::fflush(stdout);
}

// This test binary started again as the other process.
class Child
{
public:
    // Starts this same executable, filtered down to HistoryChildProcess.Run, with the mode and
    // store root added to an otherwise inherited environment. start returns at once, so callers
    // follow with waitUntilReady or waitForFinished.
    Child(const QString &mode, const QString &root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childModeVariable, mode);
        env.insert(childRootVariable, root);
        process.setProcessEnvironment(env);
        // Keeps stderr out of the stream that is scanned for the ready marker.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HistoryChildProcess.Run"});
    }
    // Kills a child that is still running, so an assertion that ends a test early leaves no
    // process holding the store.
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Polls for up to 20 seconds and stops early once the marker appears or the child has exited.
    // The final check makes a child that died before announcing count as not ready.
    bool waitUntilReady()
    {
        return waitUntil(
                   [this] {
                       // readAllStandardOutput drains what it returns, so output is accumulated; a
                       // marker split across two reads is still found.
                       output += process.readAllStandardOutput();
                       return output.contains(readyMarker) || process.state() == QProcess::NotRunning;
                   },
                   20000)
            && output.contains(readyMarker);
    }
    // QProcess::kill sends SIGKILL. The wait lets the parent look at the store only after the
    // process is gone.
    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    QProcess process;
    QByteArray output;
};

// Entries are captured a minute apart, going back from a fixed time, with widths and sizes that
// differ by index: item 2 is 120 seconds earlier, 102 wide and 1002 bytes. isFavorited is not set
// here; the churn test compares entries with the flag cleared.
QList<HistoryItem> generatedItems(int count)
{
    QList<HistoryItem> items;
    for (int i = 0; i < count; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        item.capturedAt = QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC).addSecs(-i * 60);
        item.rectWidth = 100 + i;
        item.rectHeight = 50;
        item.fileSize = 1000 + i;
        item.savedTo = QStringLiteral("/home/someone/Pictures/Screenshots/shot %1.png").arg(i);
        items.append(item);
    }
    return items;
}

} // namespace

// The other process's side; skipped in a normal run.
TEST(HistoryChildProcess, Run)
{
    // With no mode set, this is an ordinary run and the test skips.
    const QString mode = qEnvironmentVariable(childModeVariable);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the second process of another test";
    HistoryStorageService::Options options = storeOptions(qEnvironmentVariable(childRootVariable));
    // SIGKILL cannot be caught, so no destructor or cleanup runs, just as in a crash.
    if (mode == "die-before-replace")
        options.beforeIndexReplace = [] { ::kill(::getpid(), SIGKILL); };
    HistoryStorageService store(options);

    if (mode == "die-before-replace") {
        // Toggling a favourite makes the store save. The hook ends the process before the index is
        // replaced, so reaching FAIL means the hook never ran.
        store.toggleFavorite(store.items().at(0).id).waitForFinished();
        FAIL() << "the process should have ended before the index was replaced";
    } else if (mode == "churn") {
        // Ready once one save is on disk, so that a kill however early (or a
        // child however slow) still follows a change the index must show.
        store.toggleFavorite(store.items().at(0).id).waitForFinished();
        announceReady();
        // The loop never ends; the parent kills the process at a random moment. Index (i * 7) %
        // size walks the list in steps of 7: with 300 items, i = 1, 2, 3 give 7, 14, 21.
        for (qsizetype i = 1;; ++i)
            store.toggleFavorite(store.items().at((i * 7) % store.items().size()).id).waitForFinished();
    } else if (mode == "hold") {
        // Holds the store open until a line arrives on stdin or stdin reaches end of file, then
        // returns normally so the store is destroyed in the usual way.
        announceReady();
        std::string line;
        std::getline(std::cin, line);
    }
}

TEST(HistoryCrashTest, KilledBeforeTheRenameLeavesTheOldIndex)
{
    const QString root = freshStoreRoot();
    QList<QUuid> recorded;
    {
        HistoryStorageService store(storeOptions(root));
        for (int i = 0; i < 3; ++i)
            recorded.prepend(*runTask(store.addItem(
                testImage(), QDateTime::currentDateTimeUtc().addSecs(i), CaptureMode::fullscreen(1), {0, 0, 64, 48})));
    }
    // The bytes before the crash, to show the killed writer changed nothing.
    const QByteArray before = readFile(root + "/index.json");

    Child child("die-before-replace", root);
    // This mode never announces readiness, so the test only waits for the end; CrashExit shows
    // that the signal, not a normal return, ended the child.
    ASSERT_TRUE(child.process.waitForFinished(20000));
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(readFile(root + "/index.json"), before);
    // The new list was complete in its temporary file, but it never became
    // the index.
    EXPECT_EQ(temporaryFilesIn(root).size(), 1);

    // Reopening after the crash must give write access and the three recorded items, and the first
    // item must not carry the favourite the child tried to set.
    HistoryStorageService store(storeOptions(root));
    EXPECT_FALSE(store.isReadOnly()) << "the dead owner's lock must not count";
    ASSERT_EQ(store.items().size(), 3);
    EXPECT_FALSE(store.items()[0].isFavorited);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.items()[i].id, recorded[i]);
}

// Six rounds each start a churn child, wait until its first save is done, let it run for 5 to 79
// ms and kill it. Each round starts from the index the previous child left. Every time, the index
// must still decode intact with all 300 entries in their order, differing from the originals only
// in the favourite flag.
TEST(HistoryCrashTest, KilledAtAnyMomentLeavesAWholeIndex)
{
    const QString root = freshStoreRoot();
    const QList<HistoryItem> items = generatedItems(300);
    // Written directly, without a store, so the exact 300 entries are known.
    writeFile(root + "/index.json", HistoryIndex::encode(items));

    bool sawChanges = false;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Child child("churn", root);
        ASSERT_TRUE(child.waitUntilReady());
        // The random delay spreads the kills over different points of the save cycle.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        child.kill();

        const HistoryIndex::Decoded decoded = HistoryIndex::decode(readFile(root + "/index.json"));
        ASSERT_TRUE(decoded.intact) << qPrintable(decoded.error);
        ASSERT_EQ(decoded.items.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            ASSERT_EQ(decoded.items[i].withFavorited(false), items[i]);
            // Collected over all rounds, since a later toggle can clear a flag an earlier one set.
            sawChanges = sawChanges || decoded.items[i].isFavorited;
        }
    }
    EXPECT_TRUE(sawChanges) << "the other process never saved";
}

TEST(HistoryCrashTest, ASecondInstanceOpensTheStoreReadOnly)
{
    const QString root = freshStoreRoot();
    {
        // Closed before the owner child starts, so that the child becomes the owner.
        HistoryStorageService store(storeOptions(root));
        ASSERT_TRUE(runTask(store.addItem(testImage(), QDateTime::currentDateTimeUtc(), CaptureMode::window(3), {})));
    }
    {
        Child owner("hold", root);
        ASSERT_TRUE(owner.waitUntilReady());
        // Records log messages while it lives; exactly one refusal message is expected.
        LogCapture log;
        HistoryStorageService second(storeOptions(root));
        EXPECT_EQ(second.access(), HistoryStorageService::Access::readOnlyInUse);
        EXPECT_EQ(log.startingWith("History store is in use by another instance").size(), 1);
        // A read-only instance still lists what is stored.
        EXPECT_EQ(second.items().size(), 1);
        // The child's getline sees end of file, so it returns and the process exits normally.
        owner.process.closeWriteChannel();
        ASSERT_TRUE(owner.process.waitForFinished(10000));
        EXPECT_EQ(owner.process.exitStatus(), QProcess::NormalExit);
    }
    // An owner that crashed leaves no lock that counts.
    {
        // This owner is killed instead, leaving behind whatever it took when it opened the store.
        Child owner("hold", root);
        ASSERT_TRUE(owner.waitUntilReady());
        owner.kill();
    }
    HistoryStorageService store(storeOptions(root));
    EXPECT_FALSE(store.isReadOnly());
}
