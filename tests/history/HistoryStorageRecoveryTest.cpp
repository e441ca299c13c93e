#include "HistoryStorageFixture.h"

#include "history/HistoryIndex.h"
#include "platform/QtPrinters.h"
#include "support/AddressSpaceCap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>

#include <gtest/gtest.h>

#include <functional>

using namespace framelark;
using namespace framelark::test;

TEST_F(HistoryStorageServiceTest, DamagedIndexIsKeptAsideAndItsGoodEntriesSurvive)
{
    const QString a = "AAAAAAAA-0000-4000-8000-000000000001", b = "BBBBBBBB-0000-4000-8000-000000000002",
                  c = "CCCCCCCC-0000-4000-8000-000000000003";
    const QByteArray good1 = entry(a, "a.png", "2026-01-03T10:00:00Z");
    const QByteArray good2 = entry(b, "b.png", "2026-01-02T10:00:00Z");
    const QByteArray bad = entry(c, "c.png", "2026-01-01T10:00:00Z").replace("\"region\"", "\"lasso\"");
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"one bad entry", "[" + good1 + "," + bad + "," + good2 + "]"},
        {"hand edit", "[" + good1 + ",\n" + good2 + ",]"},
        {"truncated", "[" + good1 + ",\n" + good2 + ",\n" + bad.left(bad.size() / 2)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        const QString caseRoot = freshStoreRoot();
        writeFile(caseRoot + "/index.json", k.data);
        LogCapture log;
        {
            auto store = open(storeOptions(caseRoot));
            EXPECT_FALSE(store->isReadOnly());
            ASSERT_EQ(store->items().size(), 2);
            EXPECT_EQ(store->items()[0].idText(), a);
            EXPECT_EQ(store->items()[1].idText(), b);
            EXPECT_EQ(log.startingWith("Failed to load history index: ").size(), 1);
            EXPECT_EQ(log.startingWith("Kept the damaged history index as ").size(), 1);
            // The next change saves every recovered entry, not just itself.
            ASSERT_TRUE(record(*store));
        }
        const QStringList aside = QDir(caseRoot).entryList({"index.damaged-*.json"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(caseRoot + "/" + aside[0]), k.data);
        auto reopened = open(storeOptions(caseRoot));
        ASSERT_EQ(reopened->items().size(), 3);
        EXPECT_EQ(reopened->items()[1].idText(), a);
        EXPECT_EQ(reopened->items()[2].idText(), b);
    }
}

TEST_F(HistoryStorageServiceTest, RecoveredEntriesAreSavedEvenWithoutAnotherChange)
{
    const QString a = "AAAAAAAA-0000-4000-8000-000000000001";
    writeFile(index(), "[" + entry(a, "a.png", "2026-01-03T10:00:00Z") + ",{\"id\":");
    open().reset();
    const HistoryIndex::Decoded decoded = HistoryIndex::decode(readFile(index()));
    EXPECT_TRUE(decoded.intact);
    ASSERT_EQ(decoded.items.size(), 1);
    EXPECT_EQ(decoded.items[0].idText(), a);
}

TEST_F(HistoryStorageServiceTest, AnUnreadableIndexMakesTheStoreReadOnly)
{
    LogCapture log;
    // A folder where the file should be: opening it is an input/output
    // error, not a decoding error.
    QDir().mkpath(index() + "/inside");
    auto store = open();
    EXPECT_EQ(store->access(), HistoryStorageService::Access::readOnlyUnreadable);
    EXPECT_EQ(log.startingWith("Failed to load history index: ").size(), 1);
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_TRUE(filesIn(root + "/images").isEmpty());
    EXPECT_TRUE(QFileInfo(index()).isDir());
    EXPECT_TRUE(QDir(root).entryList({"index.damaged-*"}).isEmpty());
}

// No store holds this much: such a file is neither read at start, where it
// would hold up everything else, nor replaced.
TEST_F(HistoryStorageServiceTest, AnIndexFarLargerThanAnyStoreIsLeftAloneAndTheStoreReadOnly)
{
    const QByteArray huge = "[" + QByteArray(64 << 20, '{');
    writeFile(index(), huge);
    LogCapture log;
    auto store = open();
    EXPECT_EQ(store->access(), HistoryStorageService::Access::readOnlyUnreadable);
    EXPECT_TRUE(log.contains("Failed to load history index: it is larger than 64 MB"));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(record(*store), std::nullopt);
    store.reset();
    EXPECT_EQ(QFileInfo(index()).size(), huge.size());
    EXPECT_TRUE(QDir(root).entryList({"index.damaged-*"}).isEmpty());
}

TEST_F(HistoryStorageServiceTest, AFailedSaveKeepsFilesAndIsWrittenAgainLater)
{
    auto store = open();
    const QUuid first = *record(*store, testImage(), baseTime);
    const QUuid second = *record(*store, testImage(), baseTime.addSecs(1));
    const QString firstImage = root + "/images/" + HistoryItem::idText(first) + ".png";
    const QByteArray saved = readFile(index());

    // Nothing can be renamed over a non-empty folder.
    QFile::rename(index(), root + "/saved-index.json");
    QDir().mkpath(index() + "/x");

    LogCapture log;
    EXPECT_FALSE(store->deleteItem(first).result());
    EXPECT_EQ(log.startingWith("Failed to save history index: ").size(), 1);
    EXPECT_EQ(ids(store->items()), QList<QUuid> {second});
    // The index on disk still names the image, so it stays.
    EXPECT_TRUE(QFile::exists(firstImage));
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(QFile::exists(firstImage));

    // Once saving works again the change is written, at the next change or at
    // quit, and only then is the image removed.
    QDir(index()).removeRecursively();
    QFile::rename(root + "/saved-index.json", index());
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(QFile::exists(firstImage));
    EXPECT_EQ(ids(open()->items()), QList<QUuid> {second});
    Q_UNUSED(saved);
}

TEST_F(HistoryStorageServiceTest, TemporaryFilesACrashLeftAreIgnoredAndTheStaleOnesRemoved)
{
    QUuid id;
    {
        auto store = open();
        id = *record(*store);
    }
    // What a crash before a rename leaves behind: a complete or partial newer
    // list that never became the index, a picture never named.
    const QString staleIndex = root + "/.framelark-00000000000000aa.tmp";
    const QString staleImage = root + "/images/.framelark-00000000000000bb.tmp";
    const QString recent = root + "/.framelark-00000000000000cc.tmp";
    for (const QString &path : {staleIndex, staleImage, recent})
        writeFile(path, "[{\"id\":");
    for (const QString &path : {staleIndex, staleImage}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    }

    auto store = open();
    EXPECT_EQ(ids(store->items()), QList<QUuid> {id});
    EXPECT_TRUE(QDir(root).entryList({"index.damaged-*"}).isEmpty());
    EXPECT_FALSE(QFile::exists(staleIndex));
    EXPECT_FALSE(QFile::exists(staleImage));
    // A recent one may be a write still under way.
    EXPECT_TRUE(QFile::exists(recent));
    ASSERT_TRUE(record(*store));
    EXPECT_EQ(open()->items().size(), 2);
}

TEST_F(HistoryStorageServiceTest, EntriesWithUnsafeNamesNeverReachOutsideTheStore)
{
    const QString outside = QFileInfo(root).absolutePath() + "/x";
    writeFile(outside, "precious");
    writeFile(root + "/x", "precious too");
    const QString names[] = {"../x", "..", "", "/etc/hostname", "images/../../x", QString("x") + QChar(u'\0')};
    QByteArrayList entries;
    int n = 0;
    for (const QString &name : names) {
        const QString id = QStringLiteral("AAAAAAAA-0000-4000-8000-%1").arg(++n, 12, 10, QLatin1Char('0'));
        QString json = QString::fromUtf8(QJsonDocument(QJsonArray {name}).toJson(QJsonDocument::Compact));
        json = json.mid(2, json.size() - 4);
        entries.append(entry(id, json, "2026-01-01T10:00:00Z"));
    }
    writeFile(index(), "[" + entries.join(",") + "]");

    auto store = open();
    ASSERT_EQ(store->items().size(), std::size(names));
    for (const HistoryItem &item : store->items()) {
        EXPECT_EQ(store->imagePath(item), std::nullopt) << qPrintable(item.filename);
        EXPECT_TRUE(runTask(store->thumbnail(item)).isNull());
    }
    store->deleteItem(store->items()[0].id);
    EXPECT_TRUE(store->clearAll().result());
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_EQ(readFile(root + "/x"), "precious too");
    EXPECT_TRUE(QFile::exists("/etc/hostname"));
}

// Waiting on one change's future while the worker writes another: Qt may
// run the awaited job on the waiting thread, and the two must still take
// turns (they share what the index jobs keep between them).
TEST_F(HistoryStorageServiceTest, WaitingOnAChangeWhileTheWorkerWritesAnotherIsSafe)
{
    QByteArrayList entries;
    for (int i = 1; i <= 200; ++i) {
        const QString id = QStringLiteral("AAAAAAAA-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        entries.append(entry(id, id + ".png", "2026-01-01T10:00:00Z"));
    }
    writeFile(index(), "[" + entries.join(",") + "]");
    auto store = open();
    while (store->items().size() > 1) {
        store->deleteItem(store->items().first().id);
        EXPECT_TRUE(store->deleteItem(store->items().last().id).result());
    }
    EXPECT_TRUE(store->clearAll().result());
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(open()->items().isEmpty());
    EXPECT_FALSE(QFile::exists(root + "/deletions.json"));
}

TEST_F(HistoryStorageServiceTest, AnImageTwoEntriesNameStaysWhileOneIsLeftAndEachThumbnailGoesWithItsEntry)
{
    const QString a = "AAAAAAAA-0000-4000-8000-000000000001", b = "BBBBBBBB-0000-4000-8000-000000000002";
    writeFile(index(),
        "[" + entry(a, "same.png", "2026-01-02T10:00:00Z") + "," + entry(b, "same.png", "2026-01-01T10:00:00Z") + "]");
    QDir().mkpath(root + "/images");
    writeFile(root + "/images/same.png", "png");
    const QString thumbnailA = root + "/thumbnails/" + a + "_thumb.jpg";
    const QString thumbnailB = root + "/thumbnails/" + b + "_thumb.jpg";
    QDir().mkpath(root + "/thumbnails");
    writeFile(thumbnailA, "jpeg");
    writeFile(thumbnailB, "jpeg");
    auto store = open();
    EXPECT_TRUE(store->deleteItem(QUuid::fromString(a)).result());
    EXPECT_TRUE(QFile::exists(root + "/images/same.png"));
    EXPECT_FALSE(QFile::exists(thumbnailA));
    EXPECT_TRUE(QFile::exists(thumbnailB));
    EXPECT_TRUE(store->deleteItem(QUuid::fromString(b)).result());
    EXPECT_FALSE(QFile::exists(root + "/images/same.png"));
    EXPECT_FALSE(QFile::exists(thumbnailB));
}

TEST_F(HistoryStorageServiceTest, AHeldLockGivesAReadOnlyStore)
{
    QUuid id;
    {
        auto store = open();
        id = *record(*store);
    }
    QLockFile other(root + "/index.lock");
    ASSERT_TRUE(other.tryLock(0));
    const QByteArray before = readFile(index());

    LogCapture log;
    auto store = open();
    EXPECT_EQ(store->access(), HistoryStorageService::Access::readOnlyInUse);
    EXPECT_EQ(log.startingWith("History store is in use by another instance").size(), 1);
    EXPECT_EQ(ids(store->items()), QList<QUuid> {id});
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_FALSE(store->toggleFavorite(id).result());
    EXPECT_FALSE(store->deleteItem(id).result());
    EXPECT_FALSE(store->clearAll().result());
    EXPECT_EQ(ids(store->items()), QList<QUuid> {id});
    EXPECT_TRUE(QFile::exists(root + "/images/" + HistoryItem::idText(id) + ".png"));
    EXPECT_EQ(readFile(index()), before);
    // Its thumbnails are shown but never written into the owner's store.
    EXPECT_FALSE(runTask(store->thumbnail(*store->item(id))).isNull());
    EXPECT_TRUE(filesIn(root + "/thumbnails").isEmpty());

    // Once the owner is gone the next instance owns the store.
    other.unlock();
    store.reset();
    EXPECT_FALSE(open()->isReadOnly());
}

TEST_F(HistoryStorageServiceTest, ALockThatNamesNoProcessIsTakenOver)
{
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"empty", ""},
        {"junk", "\x7f\x01garbage"},
        {"process 0", "0\nframelark\nsomehost\n"},
        {"a negative process", "-7\nframelark\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        root = freshStoreRoot();
        writeFile(root + "/index.lock", c.contents);
        auto store = open();
        EXPECT_EQ(store->access(), HistoryStorageService::Access::readWrite);
        EXPECT_TRUE(record(*store));
        // The lock now names this process, so another instance stays out.
        EXPECT_TRUE(open()->isReadOnly());
    }
}
TEST_F(HistoryStorageServiceTest, PicturesADamagedIndexHidStayAtEveryLaterStart)
{
    const struct {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    } cases[] = {
        {"cut in half", [](const QByteArray &whole) { return whole.left(whole.size() / 2); }},
        {"emptied", [](const QByteArray &) { return QByteArray(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = freshStoreRoot();
        {
            auto store = open(storeOptions(caseRoot));
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(record(*store, testImage(), baseTime.addSecs(i)));
        }
        writeFile(caseRoot + "/index.json", c.damage(readFile(caseRoot + "/index.json")));
        qsizetype recovered = -1;
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            auto store = open(storeOptions(caseRoot));
            EXPECT_TRUE(store->flush());
            if (recovered < 0)
                recovered = store->items().size();
            EXPECT_LT(recovered, 10);
            EXPECT_EQ(store->items().size(), recovered);
            EXPECT_EQ(filesIn(caseRoot + "/images").size(), 10);
        }
        // What the user deletes goes; what the damage hid stays.
        {
            auto store = open(storeOptions(caseRoot));
            EXPECT_TRUE(store->clearAll().result());
        }
        open(storeOptions(caseRoot))->flush();
        EXPECT_EQ(filesIn(caseRoot + "/images").size(), 10 - recovered);
    }
}

// A deletion is recorded before the index that leaves its entry out, so that
// a crash between that index and the removal of the files is finished at the
// next start, and only for captures the index no longer names.
TEST_F(HistoryStorageServiceTest, ADeletionACrashInterruptedIsFinishedAtTheNextStart)
{
    QList<QUuid> captured;
    QByteArray recordAtReplace;
    {
        HistoryStorageService::Options options = storeOptions(root);
        options.beforeIndexReplace = [&] { recordAtReplace = readFile(root + "/deletions.json"); };
        auto store = open(options);
        for (int i = 0; i < 3; ++i)
            captured.append(*record(*store, testImage(), baseTime.addSecs(i)));
        recordAtReplace.clear();
        EXPECT_TRUE(store->deleteItem(captured[0]).result());
        EXPECT_TRUE(recordAtReplace.contains(HistoryItem::idText(captured[0]).toUtf8()));
        // Done: the record goes with the files.
        EXPECT_FALSE(QFile::exists(root + "/deletions.json"));
    }
    auto picture = [this](const QUuid &id) { return root + "/images/" + HistoryItem::filenameFor(id); };
    auto thumbnail = [this](const QUuid &id) { return root + "/thumbnails/" + HistoryItem::thumbnailFilenameFor(id); };

    // The disk as a crash after the index save leaves it: the index without
    // captured[1], its files and the record still there. The record also
    // names captured[2], whose deletion never reached the index, and one
    // capture the index does not know at all is on disk.
    const QUuid unknown = QUuid::createUuid();
    writeFile(picture(unknown), "png");
    writeFile(thumbnail(captured[1]), "jpeg");
    QList<HistoryItem> left = open()->items();
    left.removeIf([&](const HistoryItem &item) { return item.id == captured[1]; });
    writeFile(index(), HistoryIndex::encode(left));
    writeFile(root + "/deletions.json",
        QStringLiteral(R"([{"id":"%1","filename":"%2"},{"id":"%3","filename":"%4"}])")
            .arg(HistoryItem::idText(captured[1]), HistoryItem::filenameFor(captured[1]),
                HistoryItem::idText(captured[2]), HistoryItem::filenameFor(captured[2]))
            .toUtf8());

    auto store = open();
    EXPECT_TRUE(store->flush());
    store.reset();
    EXPECT_FALSE(QFile::exists(picture(captured[1])));
    EXPECT_FALSE(QFile::exists(thumbnail(captured[1])));
    EXPECT_TRUE(QFile::exists(picture(captured[2])));
    EXPECT_TRUE(QFile::exists(picture(unknown)));
    EXPECT_FALSE(QFile::exists(root + "/deletions.json"));
    EXPECT_EQ(ids(open()->items()), QList<QUuid> {captured[2]});

    // A damaged record removes nothing.
    writeFile(root + "/deletions.json", "[{\"id\":\"" + HistoryItem::idText(unknown).toUtf8());
    open()->flush();
    EXPECT_TRUE(QFile::exists(picture(unknown)));
}

// A record entry judges its id and its picture together: one whose id the
// index still names is no deletion, and a picture goes only under the name
// its id gives, never under another (another capture's, or a picture a
// damaged index lost).
TEST_F(HistoryStorageServiceTest, ARecordEntryRemovesOnlyThePictureItsIdNames)
{
    const QString live = "AAAAAAAA-0000-4000-8000-000000000001";
    const QString gone = "BBBBBBBB-0000-4000-8000-000000000002";
    const QString lost = "CCCCCCCC-0000-4000-8000-000000000003";
    const struct {
        const char *name;
        QString id;
        QString filename;
        QStringList removed;
    } cases[] = {
        {"a live id with a lost picture's name", live, lost + ".png", {}},
        {"a live id with its own name", live, live + ".png", {}},
        {"a gone id with a lost picture's name", gone, lost + ".png", {"thumbnails/" + gone + "_thumb.jpg"}},
        {"a gone id with a hand-made name", gone, "holiday.png", {"thumbnails/" + gone + "_thumb.jpg"}},
        {"a gone id with its own name", gone, gone + ".png",
            {"images/" + gone + ".png", "thumbnails/" + gone + "_thumb.jpg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = freshStoreRoot();
        QDir().mkpath(caseRoot + "/images");
        QDir().mkpath(caseRoot + "/thumbnails");
        writeFile(caseRoot + "/index.json", "[" + entry(live, live + ".png", "2026-01-03T10:00:00Z") + "]");
        const QStringList files
            = {"images/" + live + ".png", "thumbnails/" + live + "_thumb.jpg", "images/" + gone + ".png",
                "thumbnails/" + gone + "_thumb.jpg", "images/" + lost + ".png", "images/holiday.png"};
        for (const QString &file : files)
            writeFile(caseRoot + "/" + file, "bytes");
        writeFile(caseRoot + "/deletions.json",
            QStringLiteral(R"([{"id":"%1","filename":"%2"}])").arg(c.id, c.filename).toUtf8());

        auto store = open(storeOptions(caseRoot));
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(store->items().size(), 1);
        store.reset();
        for (const QString &file : files)
            EXPECT_EQ(QFile::exists(caseRoot + "/" + file), !c.removed.contains(file)) << qPrintable(file);
        EXPECT_FALSE(QFile::exists(caseRoot + "/deletions.json"));
    }
}

// A record is only ever a plain file the store wrote: whatever else stands
// under its name is left unread, without blocking the store's worker or
// reading without end, and captures are recorded all the same.
TEST_F(HistoryStorageServiceTest, ARecordThatIsNoPlainFileIsLeftUnread)
{
    const struct {
        const char *name;
        std::function<bool(const QString &path)> make;
    } cases[] = {
        {"a FIFO", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [](const QString &path) { return QFile::link("/dev/zero", path); }},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }},
        {"larger than any record",
            [](const QString &path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.resize(qint64(65) * 1024 * 1024);
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = freshStoreRoot();
        QDir().mkpath(caseRoot + "/images");
        const QString recordPath = caseRoot + "/deletions.json";
        ASSERT_TRUE(c.make(recordPath));
        {
            LogCapture log;
            // Bounded, so that a store that reads without end fails here.
            AddressSpaceCap cap(std::size_t(512) << 20);
            auto store = open(storeOptions(caseRoot));
            const std::optional<QUuid> captured = record(*store, testImage(), baseTime);
            EXPECT_TRUE(captured);
            EXPECT_TRUE(store->flush());
            EXPECT_EQ(ids(open(storeOptions(caseRoot))->items()), QList<QUuid> {*captured});
            EXPECT_TRUE(log.contains("Ignored a damaged record of deleted history items"))
                << qPrintable(log.messages().join('\n'));
        }
        EXPECT_TRUE(QFileInfo(recordPath).exists() || QFileInfo(recordPath).isSymLink());
    }
}

// Files no entry names stay whatever the index holds: they may be pictures a
// damaged or hand-edited index lost, and only the user may delete those.
TEST_F(HistoryStorageServiceTest, FilesNoEntryNamesAreNeverRemovedAtStart)
{
    const QString kept = "AAAAAAAA-0000-4000-8000-000000000001";
    const QString left = "BBBBBBBB-0000-4000-8000-000000000002";
    const QByteArray whole = "[" + entry(kept, kept + ".png", "2026-01-03T10:00:00Z") + "]";
    const struct {
        const char *name;
        QByteArray index; // empty: no index file
    } cases[] = {
        {"whole index", whole},
        {"damaged index", "[" + entry(kept, kept + ".png", "2026-01-03T10:00:00Z") + ",{\"id\":"},
        {"no index", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = freshStoreRoot();
        QDir().mkpath(caseRoot + "/images");
        QDir().mkpath(caseRoot + "/thumbnails");
        if (!c.index.isEmpty())
            writeFile(caseRoot + "/index.json", c.index);
        const QStringList files = {"images/" + left + ".png", "thumbnails/" + left + "_thumb.jpg",
            "images/" + kept + ".png", "images/holiday.png", "thumbnails/" + kept + "_thumb.jpg"};
        for (const QString &file : files)
            writeFile(caseRoot + "/" + file, "bytes");
        for (int start = 0; start < 2; ++start) {
            auto store = open(storeOptions(caseRoot));
            EXPECT_TRUE(store->flush());
        }
        for (const QString &file : files)
            EXPECT_TRUE(QFile::exists(caseRoot + "/" + file)) << qPrintable(file);
    }
}
