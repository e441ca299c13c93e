/*
 * Drives HistoryStorageService through stores opened on a fresh folder and checks what reaches the
 * disk after each call: the PNG under images, the JSON index, thumbnails under thumbnails, and no
 * leftover temporary files of atomic writes. A store is often closed by leaving a scope or by
 * reset and then opened again, so a second instance shows what was saved. Calls that change the
 * list return tasks whose result() is true only when something changed. Thumbnail and replacement
 * tasks are awaited with runTask. Options such as historyEnabled and beforeIndexReplace are set
 * before open.
 */
#include "HistoryStorageFixture.h"

#include "history/HistoryIndex.h"
#include "platform/ImageCodec.h"
#include "platform/QtPrinters.h"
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

using namespace framelark;
using namespace framelark::test;

TEST_F(HistoryStorageServiceTest, RecordingWritesTheImageAndTheEntryAtTheHead)
{
    auto store = open();
    EXPECT_TRUE(QFileInfo(root + "/images").isDir());
    EXPECT_TRUE(QFileInfo(root + "/thumbnails").isDir());
    // Opening creates both folders but writes no index until the first item is recorded.
    EXPECT_FALSE(QFile::exists(index()));

    const QImage image = testImage(64, 48);
    // The first capture is stamped a minute before the second, so both the recording order and the
    // time order put the second at index 0.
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
    // Converted to ARGB32 first, because the decoded PNG need not come back in the same QImage
    // format while holding the same pixels.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32), image);
    // fileSize is the PNG's byte size on disk, not a pixel count.
    EXPECT_EQ(item.fileSize, QFileInfo(png).size());

    // The index on disk is the list in the stored form, newest first.
    EXPECT_EQ(readFile(index()), HistoryIndex::encode(store->items()));
    const QJsonArray array = QJsonDocument::fromJson(readFile(index())).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject head = array[0].toObject();
    EXPECT_EQ(head.value("id").toString(), HistoryItem::idText(*second));
    // The capture time is written as ISO text in UTC with a trailing Z, to whole seconds.
    EXPECT_EQ(head.value("capturedAt").toString(), "2026-03-01T09:30:15Z");
    EXPECT_EQ(head.value("mode").toString(), "window");
    EXPECT_EQ(head.value("rectX").toDouble(), -100);
    EXPECT_EQ(head.value("rectY").toDouble(), 5.25);
    EXPECT_EQ(head.value("format").toString(), "png");
    // An unset savedTo is left out of the object rather than written as null or empty.
    EXPECT_FALSE(head.contains("savedTo"));
    EXPECT_EQ(head.value("tags"), QJsonArray());
    EXPECT_EQ(head.value("isFavorited"), false);
    // Every atomic write has renamed or removed its temporary file.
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
        // A second updateSavedTo on the same item overwrites the first; savedTo is kept as a plain
        // local path, so the space reads back as a space.
        EXPECT_TRUE(store->updateSavedTo(recorded[1], QUrl::fromLocalFile("/home/me/Shots/a b.png")).result());
        EXPECT_TRUE(store->toggleFavorite(recorded[2]).result());
        EXPECT_TRUE(store->deleteItem(recorded[0]).result());
        EXPECT_TRUE(log.contains("Deleted history item " + HistoryItem::idText(recorded[0])));
        // Only the four recordings log this prefix; the updates, the toggle and the delete do not.
        EXPECT_EQ(log.startingWith("Persisted history item ").size(), 4);
    }
    auto reopened = open();
    // The deleted head is gone and the other three keep their order across the restart.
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
    // stranger.png survives because clearing deletes only the files that items name.
    EXPECT_EQ(filesIn(root + "/images"), QStringList {"stranger.png"});
    reopened.reset();
    EXPECT_TRUE(open()->items().isEmpty());
    // Clearing leaves an index holding an empty array, not a missing file.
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
    // After a restart the list is sorted by capture time, newest first.
    EXPECT_EQ(ids(open()->items()), (QList<QUuid> {newer, older}));

    // Two ids with one capture time; the file lists b before a.
    const QString a = "AAAAAAAA-0000-4000-8000-000000000001", b = "BBBBBBBB-0000-4000-8000-000000000002";
    writeFile(index(),
        "[" + entry(b, "b.png", "2026-01-01T10:00:00Z") + "," + entry(a, "a.png", "2026-01-01T10:00:00Z") + "]");
    const auto store = open();
    ASSERT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->items()[0].idText(), b);
    // With equal capture times the sort keeps the file's order, b then a, instead of ordering by
    // id.
    EXPECT_EQ(store->items()[1].idText(), a);
}

TEST_F(HistoryStorageServiceTest, HistorySwitchedOffRecordsNothing)
{
    bool enabled = false;
    HistoryStorageService::Options options = storeOptions(root);
    // The lambda captures enabled by reference, so changing the local later changes what the store
    // sees.
    options.historyEnabled = [&enabled] { return enabled; };
    auto store = open(options);
    EXPECT_EQ(record(*store), std::nullopt);
    EXPECT_TRUE(store->items().isEmpty());
    // No image and no index: the switch is checked before any file is written.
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
    // A null QImage has no pixels to encode, so creating the PNG fails and nothing is added.
    EXPECT_EQ(record(*store, QImage()), std::nullopt);
    EXPECT_TRUE(log.contains("Failed to create PNG data for history"));
    EXPECT_TRUE(store->items().isEmpty());
    // A failed encode leaves the index unwritten.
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
    // Logged exactly once, with the system's reason after the colon.
    EXPECT_EQ(log.startingWith("Failed to write history image: ").size(), 1);
    // The earlier item stays, and the failed capture adds nothing.
    EXPECT_EQ(ids(store->items()), QList<QUuid> {*kept});
}

TEST_F(HistoryStorageServiceTest, ThumbnailsAreMadeOnDemandAndNeverForADeletedItem)
{
    auto store = open();
    const QUuid wide = *record(*store, testImage(800, 200));
    const QUuid small = *record(*store, testImage(100, 50));
    // Recording makes no thumbnail; the folder stays empty until one is asked for.
    EXPECT_TRUE(filesIn(root + "/thumbnails").isEmpty());

    const struct {
        QUuid id;
        QSizeF points;
    } cases[] = {{wide, {200, 50}}, {small, {200, 100}}};
    for (const auto &c : cases) {
        const QImage thumbnail = runTask(store->thumbnail(*store->item(c.id)));
        ASSERT_FALSE(thumbnail.isNull());
        // deviceIndependentSize divides by the device pixel ratio, so this is the size in points,
        // not pixels.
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
    // The delete comes between asking for the thumbnail and awaiting it.
    store->deleteItem(doomed);
    // A thumbnail for an item deleted meanwhile comes back null.
    EXPECT_TRUE(runTask(std::move(pending)).isNull());
    EXPECT_TRUE(store->flush());
    // Checked only after flush returns true, so no thumbnail file exists for the deleted item.
    EXPECT_FALSE(QFile::exists(store->thumbnailPath(doomedItem)));
    // Asking again for the deleted item neither returns a picture nor writes a file.
    EXPECT_TRUE(runTask(store->thumbnail(doomedItem)).isNull());
    EXPECT_FALSE(QFile::exists(store->thumbnailPath(doomedItem)));
    // Only the thumbnails of wide and small remain.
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
    // Making a thumbnail first puts an old one on disk, so the later red check proves it was
    // replaced instead of kept.
    ASSERT_FALSE(runTask(store->thumbnail(*store->item(id))).isNull()); // the old thumbnail is on disk
    // The spy is attached before replacing, so the single imageReplaced emission is counted.
    QSignalSpy replaced(store.get(), &HistoryStorageService::imageReplaced);

    QImage edited(400, 300, QImage::Format_ARGB32);
    edited.fill(qRgb(250, 10, 10));
    // Every pixel is one red, so a thumbnail made from the old picture would fail the red check
    // below.
    ASSERT_TRUE(runTask(store->replaceImage(id, edited)));
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32), edited);
    // 0600 is read and write for the owner only, the same as for the thumbnail next.
    EXPECT_EQ(permissionsOf(png), 0600u);
    const QString thumbPath = store->thumbnailPath(*store->item(id));
    EXPECT_EQ(permissionsOf(thumbPath), 0600u);
    const QImage thumbnail = runTask(store->thumbnail(*store->item(id)));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GT(qRed(thumbnail.pixel(10, 10)), 200);
    // The returned thumbnail and the JPEG on disk agree at the same pixel.
    EXPECT_EQ(QImage(thumbPath).pixel(10, 10), thumbnail.pixel(10, 10));
    EXPECT_EQ(replaced.count(), 1);
    // The in-memory item already carries the new PNG's size.
    EXPECT_EQ(store->item(id)->fileSize, QFileInfo(png).size());
    EXPECT_TRUE(store->flush());
    store.reset();
    // Reopened after flush, the index holds the new size too.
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
        // A replacement whose item was deleted meanwhile reports false, as does one asked for
        // after the delete.
        EXPECT_FALSE(runTask(std::move(replacing)));
        EXPECT_FALSE(runTask(store->replaceImage(deleted, edited)));
        EXPECT_TRUE(store->flush());
        // Neither replacement brought the PNG back.
        EXPECT_FALSE(QFile::exists(png));
        kept = *record(*store);
    }
    // A lock taken here on the store's lock file makes the next open read-only.
    QLockFile other(root + "/index.lock");
    // tryLock(0) does not wait; it must succeed because the store above is gone.
    ASSERT_TRUE(other.tryLock(0));
    const QByteArray before = readFile(root + "/images/" + HistoryItem::idText(kept) + ".png");
    auto readOnly = open();
    // A read-only store refuses the replacement and the PNG bytes stay as they were.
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
    // Fitting 2000 x 20000 into 200 x 150 scales by min(0.1, 0.0075) = 0.0075, giving 15 x 150
    // points.
    EXPECT_EQ(thumbnail.deviceIndependentSize(), QSizeF(15, 150));
    EXPECT_TRUE(QFile::exists(store->thumbnailPath(*store->item(tall))));
}
TEST_F(HistoryStorageServiceTest, ManyItemsLeaveInOnePassWithOneIndexSave)
{
    QList<HistoryItem> items;
    QDir().mkpath(root + "/images");
    QDir().mkpath(root + "/thumbnails");
    // Forty items a minute apart going back from baseTime; each gets an image file and a thumbnail
    // file holding a few bytes of text, and only their presence is checked.
    for (int i = 0; i < 40; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        item.capturedAt = baseTime.addSecs(-i * 60);
        writeFile(root + "/images/" + item.filename, "png");
        writeFile(root + "/thumbnails/" + item.thumbnailFilename(), "jpeg");
        items.append(item);
    }
    // Written as the index before opening, so the store starts with all forty in this order,
    // newest first.
    writeFile(index(), HistoryIndex::encode(items));
    std::atomic<int> saves = 0;
    HistoryStorageService::Options options = storeOptions(root);
    // Counts index saves; the hook runs just before the index file is replaced.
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
    // Thirty deletions cost one index save and one itemsChanged signal.
    EXPECT_TRUE(store->deleteItems(doomed).result());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(ids(store->items()), kept);
    EXPECT_TRUE(log.contains("Deleted 30 history items"));
    for (const HistoryItem &item : std::as_const(items)) {
        const bool stays = kept.contains(item.id);
        // Each doomed item loses both its image and its thumbnail; each kept one keeps both.
        EXPECT_EQ(QFile::exists(root + "/images/" + item.filename), stays);
        EXPECT_EQ(QFile::exists(root + "/thumbnails/" + item.thumbnailFilename()), stays);
    }
    // A second instance reads the same ten back, in the same order, from the saved index.
    EXPECT_EQ(ids(open()->items()), kept);

    // Ids no longer there change nothing and save nothing.
    EXPECT_FALSE(store->deleteItems(doomed).result());
    // An empty list also reports false, with no save and no signal.
    EXPECT_FALSE(store->deleteItems({}).result());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changed.size(), 1);
}

// A damaged index hides entries whose pictures are still on disk; the list
// recovered from it must not decide, one start later, that those pictures
// belong to nobody.
