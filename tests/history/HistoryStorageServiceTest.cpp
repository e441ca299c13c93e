#include "HistoryTestSupport.h"

#include "history/HistoryCleanupService.h"
#include "history/HistoryIndex.h"
#include "fakes/FakeNotifications.h"
#include "platform/ImageCodec.h"
#include "platform/QtPrinters.h"
#include "settings/ExportSettings.h"
#include "support/AddressSpaceCap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace framelark;
using namespace framelark::test;

namespace {

const QDateTime baseTime(QDate(2026, 3, 1), QTime(9, 30, 15, 700), Qt::UTC);

std::optional<QUuid> record(HistoryStorageService &store, const QImage &image = testImage(),
    const QDateTime &time = baseTime, CaptureMode mode = CaptureMode::region({10, 20, 64, 48}, 1),
    Rect rect = {10, 20, 64, 48})
{
    return runTask(store.addItem(image, time, mode, rect));
}

QList<QUuid> ids(const QList<HistoryItem> &items)
{
    QList<QUuid> result;
    for (const HistoryItem &item : items)
        result.append(item.id);
    return result;
}

// Writes an index by hand, as another version or a person might have left it.
QByteArray entry(const QString &id, const QString &filename, const QString &capturedAt)
{
    return QStringLiteral(R"({"id":"%1","filename":"%2","capturedAt":"%3","mode":"region","rectX":0,"rectY":0,)"
                          R"("rectWidth":10,"rectHeight":10,"format":"png","fileSize":3})")
        .arg(id, filename, capturedAt)
        .toUtf8();
}

// While it lives, no file of this process grows beyond `bytes`: a write past
// that fails as on a full disk, with "File too large".
class FileSizeLimit
{
public:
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
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved {};
    void (*m_signal)(int) = nullptr;
};

class HistoryStorageServiceTest : public ::testing::Test
{
protected:
    QString root = freshStoreRoot();
    std::unique_ptr<HistoryStorageService> open(HistoryStorageService::Options options = {})
    {
        if (options.rootPath.isEmpty())
            options = storeOptions(root);
        return std::make_unique<HistoryStorageService>(std::move(options));
    }
    QString index() const { return root + QStringLiteral("/index.json"); }
};

} // namespace

TEST_F(HistoryStorageServiceTest, RecordingWritesTheImageAndTheEntryAtTheHead)
{
    auto store = open();
    EXPECT_TRUE(QFileInfo(root + "/images").isDir());
    EXPECT_TRUE(QFileInfo(root + "/thumbnails").isDir());
    EXPECT_FALSE(QFile::exists(index()));

    const QImage image = testImage(64, 48);
    const std::optional<QUuid> first = record(*store, image, baseTime.addSecs(-60));
    const std::optional<QUuid> second
        = record(*store, testImage(30, 20, 0xff00ff00), baseTime, CaptureMode::window(77), {-100, 5.25, 30, 20});
    ASSERT_TRUE(first && second);
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items()[0].id, *second);

    // The image is a PNG named by the id, holding the captured pixels.
    const HistoryItem item = store->items()[1];
    const QString png = root + "/images/" + HistoryItem::idText(*first) + ".png";
    EXPECT_EQ(item.filename, HistoryItem::idText(*first) + ".png");
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(item.fileSize, QFileInfo(png).size());

    // The index on disk is the list in the stored form, newest first.
    EXPECT_EQ(readFile(index()), HistoryIndex::encode(store->items()));
    const QJsonArray array = QJsonDocument::fromJson(readFile(index())).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject head = array[0].toObject();
    EXPECT_EQ(head.value("id").toString(), HistoryItem::idText(*second));
    EXPECT_EQ(head.value("capturedAt").toString(), "2026-03-01T09:30:15Z");
    EXPECT_EQ(head.value("mode").toString(), "window");
    EXPECT_EQ(head.value("rectX").toDouble(), -100);
    EXPECT_EQ(head.value("rectY").toDouble(), 5.25);
    EXPECT_EQ(head.value("format").toString(), "png");
    EXPECT_FALSE(head.contains("savedTo"));
    EXPECT_EQ(head.value("tags"), QJsonArray());
    EXPECT_EQ(head.value("isFavorited"), false);
    EXPECT_EQ(temporaryFilesIn(root), QStringList {});
}

TEST_F(HistoryStorageServiceTest, ChangesReadBackInTheSameOrderInANewInstance)
{
    LogCapture log;
    QList<QUuid> recorded;
    {
        auto store = open();
        for (int i = 0; i < 4; ++i)
            recorded.prepend(*record(*store, testImage(8, 8, 0xff000000 + i), baseTime.addSecs(i)));
        EXPECT_TRUE(store->updateSavedTo(recorded[1], QUrl::fromLocalFile("/home/me/first.png")).result());
        EXPECT_TRUE(store->updateSavedTo(recorded[1], QUrl::fromLocalFile("/home/me/Shots/a b.png")).result());
        EXPECT_TRUE(store->toggleFavorite(recorded[2]).result());
        EXPECT_TRUE(store->deleteItem(recorded[0]).result());
        EXPECT_TRUE(log.contains("Deleted history item " + HistoryItem::idText(recorded[0])));
        EXPECT_EQ(log.startingWith("Persisted history item ").size(), 4);
    }
    auto reopened = open();
    EXPECT_EQ(ids(reopened->items()), recorded.mid(1));
    EXPECT_EQ(reopened->items()[0].savedTo, "/home/me/Shots/a b.png");
    EXPECT_TRUE(reopened->items()[1].isFavorited);
    EXPECT_FALSE(reopened->items()[0].isFavorited);
    EXPECT_FALSE(QFile::exists(root + "/images/" + HistoryItem::idText(recorded[0]) + ".png"));
    EXPECT_TRUE(QFile::exists(root + "/images/" + HistoryItem::idText(recorded[1]) + ".png"));

    // Unknown ids change nothing and save nothing.
    const QByteArray before = readFile(index());
    EXPECT_FALSE(reopened->deleteItem(QUuid::createUuid()).result());
    EXPECT_FALSE(reopened->toggleFavorite(QUuid::createUuid()).result());
    EXPECT_FALSE(reopened->updateSavedTo(QUuid::createUuid(), QUrl::fromLocalFile("/x")).result());
    EXPECT_EQ(readFile(index()), before);

    // Files no item names are left alone by clearing.
    writeFile(root + "/images/stranger.png", "x");
    EXPECT_TRUE(reopened->clearAll().result());
    EXPECT_TRUE(log.contains("Cleared all history"));
    EXPECT_EQ(filesIn(root + "/images"), QStringList {"stranger.png"});
    reopened.reset();
    EXPECT_TRUE(open()->items().isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(index())).array(), QJsonArray());
}

TEST_F(HistoryStorageServiceTest, NewestFirstAfterLoadingEqualTimesKeepFileOrder)
{
    QUuid older, newer;
    {
        auto store = open();
        newer = *record(*store, testImage(), baseTime);
        // Recorded later but taken earlier: first in the list until the next
        // start, then in time order.
        older = *record(*store, testImage(), baseTime.addDays(-1));
        EXPECT_EQ(ids(store->items()), (QList<QUuid> {older, newer}));
    }
    EXPECT_EQ(ids(open()->items()), (QList<QUuid> {newer, older}));

    const QString a = "AAAAAAAA-0000-4000-8000-000000000001", b = "BBBBBBBB-0000-4000-8000-000000000002";
    writeFile(index(),
        "[" + entry(b, "b.png", "2026-01-01T10:00:00Z") + "," + entry(a, "a.png", "2026-01-01T10:00:00Z") + "]");
    const auto store = open();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items()[0].idText(), b);
    EXPECT_EQ(store->items()[1].idText(), a);
}

TEST_F(HistoryStorageServiceTest, HistorySwitchedOffRecordsNothing)
{
    bool enabled = false;
    HistoryStorageService::Options options = storeOptions(root);
    options.historyEnabled = [&enabled] { return enabled; };
    auto store = open(options);
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(filesIn(root + "/images").isEmpty());
    EXPECT_FALSE(QFile::exists(index()));

    // Read for every capture, not once.
    enabled = true;
    EXPECT_NE(record(*store), std::nullopt);
}

TEST_F(HistoryStorageServiceTest, ACaptureWithoutPixelsIsNotRecorded)
{
    LogCapture log;
    auto store = open();
    EXPECT_EQ(record(*store, QImage()), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to create PNG data for history"));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_FALSE(QFile::exists(index()));
}

TEST_F(HistoryStorageServiceTest, AnImageThatCannotBeWrittenIsNotRecorded)
{
    LogCapture log;
    auto store = open();
    const std::optional<QUuid> kept = record(*store);
    // Nothing can be created where the images folder should be.
    QDir(root + "/images").removeRecursively();
    writeFile(root + "/images", "not a folder");
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_EQ(log.startingWith("Failed to write history image: ").size(), 1);
    EXPECT_EQ(ids(store->items()), QList<QUuid> {*kept});
}

TEST_F(HistoryStorageServiceTest, ThumbnailsAreMadeOnDemandAndNeverForADeletedItem)
{
    auto store = open();
    const QUuid wide = *record(*store, testImage(800, 200));
    const QUuid small = *record(*store, testImage(100, 50));
    EXPECT_TRUE(filesIn(root + "/thumbnails").isEmpty());

    const struct {
        QUuid id;
        QSizeF points;
    } cases[] = {{wide, {200, 50}}, {small, {200, 100}}};
    for (const auto &c : cases) {
        const QImage thumbnail = runTask(store->thumbnail(*store->item(c.id)));
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(thumbnail.deviceIndependentSize(), c.points);
        const QString file = store->thumbnailPath(*store->item(c.id));
        EXPECT_EQ(QFileInfo(file).fileName(), HistoryItem::idText(c.id) + "_thumb.jpg");
        EXPECT_TRUE(readFile(file).startsWith("\xff\xd8\xff")) << "not a JPEG";
    }
    // A second request reads the file instead of the full image.
    QFile::remove(root + "/images/" + HistoryItem::idText(small) + ".png");
    EXPECT_FALSE(runTask(store->thumbnail(*store->item(small))).isNull());

    // Deleted while its thumbnail is being made: no file appears, and the
    // deletion's own removal is not undone by a late write.
    const QUuid doomed = *record(*store, testImage(2000, 1500));
    const HistoryItem doomedItem = *store->item(doomed);
    auto pending = store->thumbnail(doomedItem);
    store->deleteItem(doomed);
    EXPECT_TRUE(runTask(std::move(pending)).isNull());
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(QFile::exists(store->thumbnailPath(doomedItem)));
    EXPECT_TRUE(runTask(store->thumbnail(doomedItem)).isNull());
    EXPECT_FALSE(QFile::exists(store->thumbnailPath(doomedItem)));
    EXPECT_EQ(filesIn(root + "/thumbnails").size(), 2);
}

// The editor's picture replaces the capture's: the image file holds it, as
// private as every file of the store; the thumbnail is made from it (not
// the old one kept); the index holds its size, also for the next start.
TEST_F(HistoryStorageServiceTest, AnEditedPictureReplacesTheRecordedOneAndItsThumbnail)
{
    auto store = open();
    const QUuid id = *record(*store, testImage(400, 300, 0xff204060));
    const QString png = root + "/images/" + HistoryItem::idText(id) + ".png";
    ASSERT_FALSE(runTask(store->thumbnail(*store->item(id))).isNull()); // the old thumbnail is on disk
    QSignalSpy replaced(store.get(), &HistoryStorageService::imageReplaced);

    QImage edited(400, 300, QImage::Format_ARGB32);
    edited.fill(qRgb(250, 10, 10));
    ASSERT_TRUE(runTask(store->replaceImage(id, edited)));
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32), edited);
    EXPECT_EQ(permissionsOf(png), 0600u);
    const QString thumbPath = store->thumbnailPath(*store->item(id));
    EXPECT_EQ(permissionsOf(thumbPath), 0600u);
    const QImage thumbnail = runTask(store->thumbnail(*store->item(id)));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GT(qRed(thumbnail.pixel(10, 10)), 200);
    EXPECT_EQ(QImage(thumbPath).pixel(10, 10), thumbnail.pixel(10, 10));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(store->item(id)->fileSize, QFileInfo(png).size());
    EXPECT_TRUE(store->flush());
    store.reset();
    EXPECT_EQ(open()->item(id)->fileSize, QFileInfo(png).size());
    EXPECT_EQ(temporaryFilesIn(root), QStringList {});
}

// Nothing comes back for an item that is gone, and a store that is not ours
// keeps its picture.
TEST_F(HistoryStorageServiceTest, AnEditedPictureReplacesNothingThatIsGoneOrNotOurs)
{
    QImage edited(40, 30, QImage::Format_RGB32);
    edited.fill(Qt::red);
    QUuid kept;
    {
        auto store = open();
        const QUuid deleted = *record(*store);
        const QString png = root + "/images/" + HistoryItem::idText(deleted) + ".png";
        // Deleted just after the replacement was asked for.
        auto replacing = store->replaceImage(deleted, edited);
        store->deleteItem(deleted);
        EXPECT_FALSE(runTask(std::move(replacing)));
        EXPECT_FALSE(runTask(store->replaceImage(deleted, edited)));
        EXPECT_TRUE(store->flush());
        EXPECT_FALSE(QFile::exists(png));
        kept = *record(*store);
    }
    QLockFile other(root + "/index.lock");
    ASSERT_TRUE(other.tryLock(0));
    const QByteArray before = readFile(root + "/images/" + HistoryItem::idText(kept) + ".png");
    auto readOnly = open();
    EXPECT_FALSE(runTask(readOnly->replaceImage(kept, edited)));
    EXPECT_EQ(readFile(root + "/images/" + HistoryItem::idText(kept) + ".png"), before);
}

TEST_F(HistoryStorageServiceTest, AVeryLargeCaptureGetsAThumbnailWithTheProgramsReaderLimit)
{
    // Above the 128 MB an image reader accepts unless told otherwise; the
    // program allows more at start.
    allowLargestPictures();
    auto store = open();
    const QUuid tall = *record(*store, testImage(2000, 20000));
    const QImage thumbnail = runTask(store->thumbnail(*store->item(tall)));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.deviceIndependentSize(), QSizeF(15, 150));
    EXPECT_TRUE(QFile::exists(store->thumbnailPath(*store->item(tall))));
}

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

TEST_F(HistoryStorageServiceTest, ACaptureAReadOnlyStoreCannotRecordIsToldOnce)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<QLockFile>(const QString &root)> makeReadOnly;
        HistoryStorageService::Access access;
        const char *reason;
    } cases[] = {
        {"in use",
            [](const QString &root) {
                auto owner = std::make_unique<QLockFile>(root + "/index.lock");
                owner->tryLock(0);
                return owner;
            },
            HistoryStorageService::Access::readOnlyInUse,
            "Another Framelark (process %1) is using the capture history; captures taken now are not added to it."},
        {"unreadable",
            [](const QString &root) {
                QDir().mkpath(root + "/index.json/x");
                return nullptr;
            },
            HistoryStorageService::Access::readOnlyUnreadable,
            "Not a regular file: the capture history in %2 cannot be read; captures taken now are not added to it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        root = freshStoreRoot();
        const auto owner = c.makeReadOnly(root);
        FakeNotifications notifications;
        HistoryStorageService::Options options = storeOptions(root);
        options.notifications = &notifications;
        auto store = open(options);
        ASSERT_EQ(store->access(), c.access);
        const QString reason = QString::fromUtf8(c.reason)
                                   .replace("%1", QString::number(QCoreApplication::applicationPid()))
                                   .replace("%2", root);
        EXPECT_EQ(store->readOnlyReason(), reason);
        QSignalSpy refused(store.get(), &HistoryStorageService::captureNotRecorded);
        EXPECT_EQ(notifications.posted, QList<FakeNotifications::Posted> {});

        EXPECT_EQ(record(*store), std::nullopt);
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
    ASSERT_TRUE(record(*store));

    {
        // Every write beyond a few bytes fails, as on a full disk.
        const FileSizeLimit full(64);
        EXPECT_EQ(record(*store), std::nullopt);
        EXPECT_EQ(record(*store), std::nullopt);
    }
    ASSERT_EQ(notifications.posted.size(), 1);
    EXPECT_EQ(notifications.posted[0].summary, "Capture Not Added to History");
    EXPECT_EQ(notifications.posted[0].body,
        "File too large: captures taken now are not added to the capture history in " + root + ".");
    EXPECT_EQ(store->items().size(), 1);

    // Recorded again, and then an index that cannot be saved.
    ASSERT_TRUE(record(*store));
    QFile::rename(index(), root + "/saved-index.json");
    QDir().mkpath(index() + "/x");
    EXPECT_TRUE(record(*store));
    ASSERT_EQ(notifications.posted.size(), 2);
    EXPECT_TRUE(notifications.posted[1].body.startsWith("Is a directory: the capture history in " + root))
        << qPrintable(notifications.posted[1].body);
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
    QImage part(1838, 864, QImage::Format_RGB32);
    part.fill(Qt::darkCyan);
    {
        const AddressSpaceCap cap(1 << 20);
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
    EXPECT_TRUE(QDir(root + "/images").isEmpty());
}

TEST_F(HistoryStorageServiceTest, NothingIsToldWhileCapturesCanBeRecordedOrHistoryIsOff)
{
    FakeNotifications notifications;
    HistoryStorageService::Options options = storeOptions(root);
    options.notifications = &notifications;
    auto store = open(options);
    EXPECT_EQ(store->readOnlyReason(), std::nullopt);
    EXPECT_TRUE(record(*store));

    QLockFile owner(root + "/index.lock");
    store.reset();
    ASSERT_TRUE(owner.tryLock(0));
    options.historyEnabled = [] { return false; };
    store = open(options);
    ASSERT_TRUE(store->isReadOnly());
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_EQ(notifications.posted, QList<FakeNotifications::Posted> {});
}

TEST_F(HistoryStorageServiceTest, ManyItemsLeaveInOnePassWithOneIndexSave)
{
    QList<HistoryItem> items;
    QDir().mkpath(root + "/images");
    QDir().mkpath(root + "/thumbnails");
    for (int i = 0; i < 40; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        item.capturedAt = baseTime.addSecs(-i * 60);
        writeFile(root + "/images/" + item.filename, "png");
        writeFile(root + "/thumbnails/" + item.thumbnailFilename(), "jpeg");
        items.append(item);
    }
    writeFile(index(), HistoryIndex::encode(items));
    std::atomic<int> saves = 0;
    HistoryStorageService::Options options = storeOptions(root);
    options.beforeIndexReplace = [&saves] { ++saves; };
    auto store = open(options);
    QSignalSpy changed(store.get(), &HistoryStorageService::itemsChanged);

    QList<QUuid> doomed;
    QList<QUuid> kept;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (i % 4 == 0)
            kept.append(items[i].id);
        else
            doomed.append(items[i].id);
    LogCapture log;
    EXPECT_TRUE(store->deleteItems(doomed).result());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(ids(store->items()), kept);
    EXPECT_TRUE(log.contains("Deleted 30 history items"));
    for (const HistoryItem &item : std::as_const(items)) {
        const bool stays = kept.contains(item.id);
        EXPECT_EQ(QFile::exists(root + "/images/" + item.filename), stays);
        EXPECT_EQ(QFile::exists(root + "/thumbnails/" + item.thumbnailFilename()), stays);
    }
    EXPECT_EQ(ids(open()->items()), kept);

    // Ids no longer there change nothing and save nothing.
    EXPECT_FALSE(store->deleteItems(doomed).result());
    EXPECT_FALSE(store->deleteItems({}).result());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changed.size(), 1);
}

// A damaged index hides entries whose pictures are still on disk; the list
// recovered from it must not decide, one start later, that those pictures
// belong to nobody.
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
