/*
 * Checks cleanupExpiredItems on stores written straight to disk: which items a retention in days
 * removes, what it logs, and that index and image files change only for removed items. Each test
 * writes a fresh store with writeStore, opens a HistoryStorageService on it and runs cleanup with
 * a fixed `now`. Zero, negative or huge periods remove nothing, and a store locked by another
 * instance deletes nothing.
 */
#include "HistoryTestSupport.h"

#include "history/HistoryCleanupService.h"
#include "history/HistoryIndex.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <limits>

using namespace framelark;
using namespace framelark::test;

namespace {

// A store whose items were captured at the given times (newest first); the
// ones at the positions given are favourites.
QList<HistoryItem> writeStore(const QString &root, const QList<QDateTime> &times, const QList<int> &favourites = {})
{
    QList<HistoryItem> items;
    for (const QDateTime &time : times) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        item.capturedAt = time.toUTC();
        // Favourite positions index the items as written, so position 0 is the first time passed;
        // `items.size()` is that index before the append.
        item.isFavorited = favourites.contains(int(items.size()));
        QDir().mkpath(root + "/images");
        writeFile(root + "/images/" + item.filename, "png");
        items.append(item);
    }
    // The index is written once, after every image file, from the whole list, so the store opens
    // with all items present.
    writeFile(root + "/index.json", HistoryIndex::encode(items));
    return items;
}

} // namespace

TEST(HistoryCleanupServiceTest, RemovesExactlyTheItemsOlderThanThePeriodButNotFavourites)
{
    // Whole seconds, as stored.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0, 0), Qt::LocalTime);
    // The case exactly at this instant is kept and the one a second before is not, so only
    // strictly older items expire.
    const QDateTime cutoff = now.addDays(-30);
    const struct {
        const char *name;
        QDateTime capturedAt;
        bool favourite;
        bool kept;
    } cases[] = {
        {"an hour ago", now.addSecs(-3600), false, true},
        {"29 days 23 hours ago", now.addDays(-29).addSecs(-23 * 3600), false, true},
        {"exactly at the cut-off", cutoff, false, true},
        {"a second before the cut-off", cutoff.addSecs(-1), false, false},
        {"30 days and a minute ago", cutoff.addSecs(-60), false, false},
        {"a year ago, a favourite", now.addYears(-1), true, true},
        {"two years ago", now.addYears(-2), false, false},
    };
    QList<QDateTime> times;
    QList<int> favourites;
    // Each favourite's position is taken before its append, matching the index writeStore gives
    // it; here only the year-old case, at position 5.
    for (const auto &c : cases) {
        if (c.favourite)
            favourites.append(int(times.size()));
        times.append(c.capturedAt);
    }
    const QString root = freshStoreRoot();
    const QList<HistoryItem> items = writeStore(root, times, favourites);

    LogCapture log;
    {
        // This service sits in its own scope, so it is gone before the second one reopens the root
        // from disk.
        HistoryStorageService store(storeOptions(root));
        // Three expire: a second before the cut-off, a minute before it and two years ago; the
        // year-old favourite is spared.
        EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, 30, now), 3);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(log.contains("Deleted 3 history items"));
    EXPECT_TRUE(log.contains("Cleaned up 3 expired history items"));

    // A new service on the same root sees only what flush wrote.
    HistoryStorageService store(storeOptions(root));
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(store.item(items[i].id).has_value(), cases[i].kept);
        // A removed item also loses its image file; a kept one keeps it.
        EXPECT_EQ(QFile::exists(root + "/images/" + items[i].filename), cases[i].kept);
    }
}

TEST(HistoryCleanupServiceTest, KeepsEverythingWhenNothingCanExpire)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *name;
        qint64 days;
    } cases[] = {
        {"zero", 0},
        {"negative", -5},
        {"beyond the calendar", std::numeric_limits<qint64>::max() / 2},
        {"largest", std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = freshStoreRoot();
        // The 1900 item is older than any finite period, so its survival shows none of these
        // values acts as a limit.
        writeStore(root, {now.addDays(-1), now.addDays(-20), QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC)});
        // These bytes let the test prove later that flush rewrote nothing.
        const QByteArray index = readFile(root + "/index.json");
        HistoryStorageService store(storeOptions(root));
        LogCapture log;
        EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, c.days, now), 0);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.items().size(), 3);
        EXPECT_EQ(readFile(root + "/index.json"), index);
        EXPECT_TRUE(log.startingWith("Cleaned up").isEmpty());
        EXPECT_TRUE(log.startingWith("Deleted history item").isEmpty());
    }
}

TEST(HistoryCleanupServiceTest, NothingExpiredLogsNothing)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString root = freshStoreRoot();
    writeStore(root, {now.addDays(-1), now.addDays(-29)});
    HistoryStorageService store(storeOptions(root));
    LogCapture log;
    EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, 30, now), 0);
    // On failure the stream operator prints whatever was logged.
    EXPECT_TRUE(log.messages().isEmpty()) << qPrintable(log.messages().join('\n'));
}

TEST(HistoryCleanupServiceTest, AStoreThatRefusesDeletionsReportsNoneDeleted)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString root = freshStoreRoot();
    const QList<HistoryItem> items = writeStore(root, {now.addDays(-1), now.addDays(-40)});
    // Another instance owns the store.
    QLockFile owner(root + "/index.lock");
    // Holding index.lock with a zero timeout makes the service open the store read-only.
    ASSERT_TRUE(owner.tryLock(0));
    HistoryStorageService store(storeOptions(root));
    ASSERT_TRUE(store.isReadOnly());

    LogCapture log;
    // The 40-day item has expired, yet the count is 0 and both its entry and image remain.
    EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, 30, now), 0);
    EXPECT_TRUE(log.startingWith("Cleaned up").isEmpty()) << qPrintable(log.messages().join('\n'));
    EXPECT_TRUE(store.item(items[1].id));
    EXPECT_TRUE(QFile::exists(root + "/images/" + items[1].filename));
}
