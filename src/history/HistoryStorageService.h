#pragma once

#include "capture/CaptureMode.h"
#include "core/Geometry.h"
#include "history/HistoryItem.h"

#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QLockFile>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace framelark {

class Notifications;

// Owner of the capture history on disk: a folder with "index.json" (every
// item, newest first), "images" (one PNG per item) and "thumbnails" (one JPEG
// per item, made on demand).
//
// Lives on the main thread. `items()` is the truth; every change is mirrored
// into index.json by a serial worker, so no call blocks on encoding or disk.
// The index is replaced atomically; a change whose save failed stays in memory
// and is written with the next change or by flush(). Files of deleted items
// are removed only once an index without them is on disk. Before that index
// is written, the deletions are recorded in "deletions.json"; the record is
// dropped once their files are gone, and one a crash left behind is carried
// out when the owner opens the store. A file is never removed because the
// index does not name it: a damaged or hand-edited index may have lost its
// entry, and the picture stays until the user deletes it. Nor is one
// removed for a deletion whose id the index still names, nor, for a record
// left behind, a picture under any name but the one its id gives.
//
// One process at a time owns a store (a lock file inside it; one that names
// no process is taken over). Another process, or a process that could not
// read the index, gets the store read-only: it lists the items and changes
// nothing, and the first capture it cannot record is told to the user.
class HistoryStorageService : public QObject
{
    Q_OBJECT
public:
    struct Options {
        // The store's root folder ("…/Framelark/History").
        QString rootPath;
        // Asked on the main thread for each capture offered; unset means on.
        std::function<bool()> historyEnabled;
        // Where the user is told, once, that captures are not recorded; none
        // tells nobody.
        Notifications *notifications = nullptr;
        // Runs on the worker once the new index is complete in its temporary
        // file and before it replaces index.json. Lets tests stop the process
        // at the worst moment.
        std::function<void()> beforeIndexReplace;
    };

    enum class Access {
        readWrite,
        // Another process holds the store.
        readOnlyInUse,
        // The store could not be read or created; nothing may overwrite it.
        readOnlyUnreadable,
        // The store can be read, but its folder cannot be written to.
        readOnlyUnwritable,
    };

    explicit HistoryStorageService(Options options, QObject *parent = nullptr);
    // Waits for pending writes and retries a failed index save.
    ~HistoryStorageService() override;

    // The root of the store in the user's data folder.
    static QString defaultRootPath();

    const QList<HistoryItem> &items() const { return m_items; }
    std::optional<HistoryItem> item(const QUuid &id) const;
    Access access() const { return m_access; }
    bool isReadOnly() const { return m_access != Access::readWrite; }
    // Why captures are not recorded this session, in the user's words; none
    // while they are.
    std::optional<QString> readOnlyReason() const;
    // Why the index could not be read at all ("Larger than 64 MB", "Permission
    // denied"), which leaves the list empty and the store read-only; none when
    // it was read or there is none yet.
    std::optional<QString> unreadableIndexReason() const { return m_unreadableIndexReason; }
    // Why the latest index save failed ("No space left on device"); empty
    // while none has, and again once one succeeds.
    QString lastSaveError() const;

    QString historyDirectoryPath() const { return m_root; }
    QString imagesDirectoryPath() const { return m_imagesDir; }
    QString thumbnailsDirectoryPath() const { return m_thumbnailsDir; }
    QString indexFilePath() const { return m_indexPath; }
    QString deletionRecordPath() const { return m_deletionRecordPath; }
    // The item's full image, or none when its stored name is not a plain file
    // name (such an entry has no image).
    std::optional<QString> imagePath(const HistoryItem &item) const;
    QString thumbnailPath(const HistoryItem &item) const;

    // Records a capture: its PNG under images/, its entry at the head of the
    // list, the index saved. Gives the new id, or none when nothing was
    // recorded (history off, read-only store, encoding or writing failed) or
    // the store is gone by then.
    QCoro::Task<std::optional<QUuid>> addItem(QImage image, QDateTime capturedAt, CaptureMode mode, Rect rect);

    // Replaces the item's picture with `image`, the picture the editor sent
    // back for the capture: its PNG is rewritten whole (owner-only, like
    // every file of the store) and its thumbnail made anew from it, then the
    // index holds the new size and imageReplaced() tells the panels. False
    // when nothing was replaced: the item is gone (or goes meanwhile), the
    // store is read-only, or the picture cannot be encoded or written; the
    // old picture then stays.
    QCoro::Task<bool> replaceImage(QUuid id, QImage image);

    // Each of these changes the list at once and gives the outcome of the index
    // save that holds the change (false also when nothing changed). Callers
    // may ignore it.
    QFuture<bool> updateSavedTo(const QUuid &id, const QUrl &url);
    QFuture<bool> toggleFavorite(const QUuid &id);
    QFuture<bool> deleteItem(const QUuid &id);
    // Deletes every item with one of the ids in one pass and one index save,
    // however many there are.
    QFuture<bool> deleteItems(const QList<QUuid> &ids);
    QFuture<bool> clearAll();

    // The item's thumbnail (fitted into 200 x 150 points at twice the pixel
    // density), read from thumbnails/ or made from the full image and written
    // there (not in a read-only store), off the main thread. A null image
    // when the item has no readable image or was deleted meanwhile.
    QCoro::Task<QImage> thumbnail(HistoryItem item);

    // Waits for every pending write and writes the index again if its last
    // save failed. True when the index on disk holds the current list (or the
    // store is read-only). Meant for quitting.
    bool flush();

signals:
    void itemsChanged();
    // The item's picture (and thumbnail) on disk is now another.
    void imageReplaced(const QUuid &id);
    // The first capture of the session that the read-only store could not
    // record (history switched on), or the first whose picture could not be
    // written (a full or read-only folder) since one was last recorded.
    void captureNotRecorded(const QString &reason);

private:
    struct Snapshot {
        QList<HistoryItem> items;
        quint64 generation = 0;
    };
    // The files of an entry that left the list, removed once an index
    // without it is on disk, unless an entry still there names them too.
    struct Removal {
        // As the entry gave it; see HistoryItem::hasPlainFilename(). Empty
        // for a picture that stays.
        QString imageName;
        QUuid id;
    };

    void ensureDirectories();
    void acquireLock();
    void tellCaptureNotRecorded(const QString &reason);
    void loadIndex();
    bool keepDamagedIndexAside(const QByteArray &data);
    void finishRecordedDeletions();
    void recordDeletions(const QList<Removal> &removals) const;
    static std::optional<QList<Removal>> readDeletionRecord(const QByteArray &data);
    QFuture<bool> saveIndex(QList<Removal> removals = {});
    bool writePendingIndex(const QList<Removal> &removals);
    void removeFiles(const QList<Removal> &removals, const QList<HistoryItem> &saved) const;
    bool refuseChange(const char *what) const;
    bool isLive(const QUuid &id) const;
    // The thumbnail of a full picture, and writing it for the item `id`
    // unless the item is gone; on the thumbnail worker.
    static QImage fittedThumbnail(const QImage &full);
    void keepThumbnail(const QImage &fitted, const QString &thumbPath, const QUuid &id);
    qsizetype indexOf(const QUuid &id) const;

    Options m_options;
    QString m_root;
    QString m_imagesDir;
    QString m_thumbnailsDir;
    QString m_indexPath;
    QString m_deletionRecordPath;
    Access m_access = Access::readWrite;
    qint64 m_lockOwner = 0;
    bool m_toldCaptureNotRecorded = false;
    std::optional<QString> m_unreadableIndexReason;
    std::unique_ptr<QLockFile> m_lock;
    QList<HistoryItem> m_items;
    // Serial worker for the index, images and removals.
    QThreadPool m_worker;
    // Thumbnails are made apart, so a slow one never delays a capture.
    QThreadPool m_thumbnailWorker;

    // Shared with the workers.
    mutable QMutex m_mutex;
    Snapshot m_latest;
    QSet<QUuid> m_liveIds;
    // Why the last index save failed.
    QString m_lastSaveError;
    // Held through each index job. A thread that waits on a job's future may
    // run the job itself when it has not started (Qt lets it take one from
    // the pool's queue), beside the job the worker is running: the two then
    // take turns here.
    QMutex m_indexJob;
    // Index jobs only.
    quint64 m_savedGeneration = 0;
    QList<Removal> m_pendingRemovals;
};

} // namespace framelark
