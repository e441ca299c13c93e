/*
 * Checks how the history store tells the user that a capture was not added: a notification posted
 * through Options.notifications and a captureNotRecorded signal. A store that opened read-only, a
 * folder whose writes fail, and a picture that cannot be encoded are each told once, with the
 * reason first, and not again for the next refused capture. A capture that is recorded again ends
 * that, so a later failure is told anew. FileSizeLimit makes writes fail as on a full disk by
 * lowering this process's file size limit for a scope.
 */
#include "HistoryStorageFixture.h"

#include "fakes/FakeNotifications.h"
#include "platform/QtPrinters.h"
#include "support/AddressSpaceCap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// While it lives, no file of this process grows beyond `bytes`: a write past
// that fails as on a full disk, with "File too large".
class FileSizeLimit
{
public:
    // Only the soft limit is lowered; the hard one stays as saved. SIGXFSZ is ignored because
    // going past RLIMIT_FSIZE otherwise sends it, and its default action ends the process; with it
    // ignored, the write fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so the signal stays ignored for as long as the
        // lowered limit is in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    // Limits as they were at construction, put back by the destructor.
    rlimit m_saved {};
    // The handler std::signal returned, put back on destruction.
    void (*m_signal)(int) = nullptr;
};

} // namespace

TEST_F(HistoryStorageServiceTest, ACaptureAReadOnlyStoreCannotRecordIsToldOnce)
{
    const struct {
        const char *name;
        // Sets up the read-only condition in the given root; a returned lock must stay alive while
        // the store is open for the folder to count as in use.
        std::function<std::unique_ptr<QLockFile>(const QString &root)> makeReadOnly;
        HistoryStorageService::Access access;
        const char *reason;
    } cases[] = {
        {"in use",
            [](const QString &root) {
                // Held by this process, so the reason names this process's id.
                auto owner = std::make_unique<QLockFile>(root + "/index.lock");
                owner->tryLock(0);
                return owner;
            },
            HistoryStorageService::Access::readOnlyInUse,
            "Another Framelark (process %1) is using the capture history; captures taken now are not added to it."},
        {"unreadable",
            [](const QString &root) {
                // Creating a child makes index.json a directory, so the index path exists but is
                // not a regular file.
                QDir().mkpath(root + "/index.json/x");
                return nullptr;
            },
            HistoryStorageService::Access::readOnlyUnreadable,
            "Not a regular file: the capture history in %2 cannot be read; captures taken now are not added to it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh root, so one case's lock or directory does not reach the next.
        root = freshStoreRoot();
        const auto owner = c.makeReadOnly(root);
        FakeNotifications notifications;
        HistoryStorageService::Options options = storeOptions(root);
        options.notifications = &notifications;
        auto store = open(options);
        ASSERT_EQ(store->access(), c.access);
        // %1 and %2 are filled as the store fills them: the process id and the root path.
        const QString reason = QString::fromUtf8(c.reason)
                                   .replace("%1", QString::number(QCoreApplication::applicationPid()))
                                   .replace("%2", root);
        EXPECT_EQ(store->readOnlyReason(), reason);
        QSignalSpy refused(store.get(), &HistoryStorageService::captureNotRecorded);
        // Opening read-only posts nothing; telling waits for the first refused capture.
        EXPECT_EQ(notifications.posted, QList<FakeNotifications::Posted> {});

        EXPECT_EQ(record(*store), std::nullopt);
        // The second refused capture adds neither a notification nor a signal.
        EXPECT_EQ(record(*store), std::nullopt);
        EXPECT_EQ(notifications.posted,
            (QList<FakeNotifications::Posted> {{QStringLiteral("Capture Not Added to History"), reason}}));
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused.first().first().toString(), reason);
    }
}

// A history folder that takes no more data is told as a read-only store is:
// once, with the reason first, until a capture is recorded again.
TEST_F(HistoryStorageServiceTest, AFolderThatTakesNoMoreIsToldLikeAReadOnlyOne)
{
    FakeNotifications notifications;
    HistoryStorageService::Options options = storeOptions(root);
    options.notifications = &notifications;
    auto store = open(options);
    // One item is recorded first, so the failures below happen on a store that already holds data.
    ASSERT_TRUE(record(*store));

    {
        // Every write beyond a few bytes fails, as on a full disk.
        const FileSizeLimit full(64);
        EXPECT_EQ(record(*store), std::nullopt);
        EXPECT_EQ(record(*store), std::nullopt);
    }
    // Two failed captures, one notification.
    ASSERT_EQ(notifications.posted.size(), 1);
    EXPECT_EQ(notifications.posted[0].summary, "Capture Not Added to History");
    // "File too large" is the system's text for EFBIG, placed before the rest of the message.
    EXPECT_EQ(notifications.posted[0].body,
        "File too large: captures taken now are not added to the capture history in " + root + ".");
    // Neither failed capture reached the list.
    EXPECT_EQ(store->items().size(), 1);

    // Recorded again, and then an index that cannot be saved.
    ASSERT_TRUE(record(*store));
    // The index is moved aside and a directory made at its path, so saving the index fails while
    // the image can still be written.
    QFile::rename(index(), root + "/saved-index.json");
    QDir().mkpath(index() + "/x");
    // The capture still counts as recorded, yet the failed index save is told as a second
    // notification with its own reason first.
    EXPECT_TRUE(record(*store));
    ASSERT_EQ(notifications.posted.size(), 2);
    EXPECT_TRUE(notifications.posted[1].body.startsWith("Is a directory: the capture history in " + root))
        << qPrintable(notifications.posted[1].body);
    // Removes the directory made at the index path.
    QDir(index()).removeRecursively();
}

// A picture that cannot be encoded for want of memory (a tall scrolling
// capture that left little) is not recorded, and that is told as a full
// folder is, instead of nothing.
TEST_F(HistoryStorageServiceTest, APictureThatCannotBeEncodedIsToldLikeAFullFolder)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps the address space the cap counts";
#endif
    FakeNotifications notifications;
    HistoryStorageService::Options options = storeOptions(root);
    options.notifications = &notifications;
    auto store = open(options);
    // The pixels alone take 1838 * 864 * 4 = 6,352,128 bytes.
    QImage part(1838, 864, QImage::Format_RGB32);
    part.fill(Qt::darkCyan);
    {
        // The cap lasts only for the addItem call below.
        const AddressSpaceCap cap(1 << 20);
        // The store's own addItem is awaited directly; its result is empty when encoding fails.
        EXPECT_EQ(runTask(store->addItem(part, QDateTime::currentDateTime(), CaptureMode::region({0, 0, 1838, 864}, 1),
                      {0, 0, 1838, 864})),
            std::nullopt);
    }
    ASSERT_EQ(notifications.posted.size(), 1);
    EXPECT_EQ(notifications.posted[0].summary, "Capture Not Added to History");
    EXPECT_EQ(notifications.posted[0].body,
        "Not enough memory to encode the picture: captures taken now are not added to the capture history in " + root
            + ".");
    EXPECT_TRUE(store->items().isEmpty());
    // No partial PNG is left in images.
    EXPECT_TRUE(QDir(root + "/images").isEmpty());
}

TEST_F(HistoryStorageServiceTest, NothingIsToldWhileCapturesCanBeRecordedOrHistoryIsOff)
{
    FakeNotifications notifications;
    HistoryStorageService::Options options = storeOptions(root);
    options.notifications = &notifications;
    auto store = open(options);
    // A writable store has no read-only reason.
    EXPECT_EQ(store->readOnlyReason(), std::nullopt);
    EXPECT_TRUE(record(*store));

    QLockFile owner(root + "/index.lock");
    // The store is released first, because the lock taken next can only be had once this store no
    // longer holds it.
    store.reset();
    ASSERT_TRUE(owner.tryLock(0));
    // With history off as well as read-only, a refused capture is silent.
    options.historyEnabled = [] { return false; };
    store = open(options);
    ASSERT_TRUE(store->isReadOnly());
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_EQ(notifications.posted, QList<FakeNotifications::Posted> {});
}
