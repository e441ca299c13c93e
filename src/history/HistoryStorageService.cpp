#include "history/HistoryStorageService.h"

#include "history/HistoryIndex.h"
#include "history/HistoryLogging.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/ImageCodec.h"
#include "platform/SerialWorker.h"
#include "platform/Notifications.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <unistd.h>

namespace framelark {

namespace {

constexpr double thumbnailWidth = 200;
constexpr double thumbnailHeight = 150;
constexpr double thumbnailPixelRatio = 2;
constexpr double thumbnailQuality = 0.8;

// An index no bigger than this is read: some hundred and fifty thousand
// captures. The bound keeps what a damaged file can cost at start small.
constexpr qint64 maxIndexBytes = 64 * 1024 * 1024;

// A record of deletions no bigger than this is read; a larger one cannot be
// ours and is left alone, its files with it.
constexpr qint64 maxDeletionRecordBytes = 64 * 1024 * 1024;

QFuture<bool> readyFuture(bool value)
{
    return QtFuture::makeReadyFuture(value);
}

// A history picture written on a worker, and what became of it.
struct Written {
    // False when the capture was deleted before its picture could be written.
    bool live = true;
    bool encoded = false;
    bool written = false;
    qint64 size = 0;
    QString error;
};

// Encodes the picture as PNG and writes it whole, for the owner alone.
Written writePicture(const QImage &image, const QString &path)
{
    Written w;
    const std::optional<EncodedImage> png = encodePng(image);
    if (!png)
        return w;
    w.encoded = true;
    w.size = png->size();
    // The folder may have been removed while the program ran.
    QDir().mkpath(QFileInfo(path).absolutePath());
    w.written = AtomicFile::write(path, *png, AtomicFile::Access::ownerOnly, &w.error);
    return w;
}

} // namespace

HistoryStorageService::HistoryStorageService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_root(QDir::cleanPath(m_options.rootPath))
    , m_imagesDir(m_root + QStringLiteral("/images"))
    , m_thumbnailsDir(m_root + QStringLiteral("/thumbnails"))
    , m_indexPath(m_root + QStringLiteral("/index.json"))
    , m_deletionRecordPath(m_root + QStringLiteral("/deletions.json"))
{
    makeSerialWorker(m_worker, QStringLiteral("HistoryStore"));
    makeSerialWorker(m_thumbnailWorker, QStringLiteral("HistoryThumbnails"));
    ensureDirectories();
    acquireLock();
    // Only the owner may tidy up: the temporary files a crash left behind.
    if (!isReadOnly()) {
        for (const QString &folder : {m_root, m_imagesDir, m_thumbnailsDir})
            AtomicFile::removeStaleTemporaries(folder);
    }
    loadIndex();
    if (!isReadOnly())
        finishRecordedDeletions();
}

HistoryStorageService::~HistoryStorageService()
{
    m_thumbnailWorker.waitForDone();
    flush();
}

QString HistoryStorageService::defaultRootPath()
{
    return userDataFolder() + QStringLiteral("/History");
}

void HistoryStorageService::ensureDirectories()
{
    // Each folder is tried even when the other fails; a write into a missing
    // folder fails later and is handled there.
    QDir().mkpath(m_imagesDir);
    QDir().mkpath(m_thumbnailsDir);
}

void HistoryStorageService::acquireLock()
{
    m_lock = std::make_unique<QLockFile>(m_root + QStringLiteral("/index.lock"));
    // Only a dead owner makes a lock stale, never its age: the owner may run
    // for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, app;
        // A lock that names no process (empty, damaged, process 0) cannot be
        // anybody's: it is taken over. A live owner keeps a lock on the file
        // itself, which makes the removal fail.
        if (!m_lock->getLockInfo(&pid, &host, &app) && m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
            qCWarning(lcHistoryStorage, "Took over a history lock that named no process");
            return;
        }
        m_lockOwner = pid;
        m_access = Access::readOnlyInUse;
        qCWarning(
            lcHistoryStorage, "History store is in use by another instance (process %lld); opened read-only", pid);
    } else if (QFileInfo(m_root).isDir() && ::access(QFile::encodeName(m_root).constData(), W_OK) != 0) {
        // Read as it is; a history that cannot be read either says that
        // instead once its index is read.
        m_access = Access::readOnlyUnwritable;
        qCWarning(lcHistoryStorage, "Cannot write to the history store at %s; opened read-only", qPrintable(m_root));
    } else {
        m_access = Access::readOnlyUnreadable;
        qCWarning(lcHistoryStorage, "Cannot lock the history store at %s; opened read-only", qPrintable(m_root));
    }
}

void HistoryStorageService::loadIndex()
{
    // A temporary index is never read: it is either a save in progress or the
    // remains of one that did not finish, and index.json is then still whole.
    RegularFileContents index = readRegularFile(m_indexPath, maxIndexBytes);
    switch (index.outcome) {
    case RegularFileContents::Outcome::missing:
        return;
    case RegularFileContents::Outcome::read:
        break;
    case RegularFileContents::Outcome::tooLarge:
        // Far more than any store holds: not read, and not replaced either.
        qCCritical(lcHistoryStorage, "Failed to load history index: it is larger than %lld MB",
            qint64(maxIndexBytes / (1024 * 1024)));
        m_unreadableIndexReason = QStringLiteral("Larger than %1 MB").arg(qint64(maxIndexBytes / (1024 * 1024)));
        break;
    case RegularFileContents::Outcome::notRegular:
        // A FIFO would hold the start up for good, a device fill the memory.
        qCCritical(lcHistoryStorage, "Failed to load history index: it is not a regular file");
        m_unreadableIndexReason = QStringLiteral("Not a regular file");
        break;
    case RegularFileContents::Outcome::failed:
        // Not a damaged file but one that cannot be read now: it may be whole,
        // so nothing may replace it this session.
        qCCritical(lcHistoryStorage, "Failed to load history index: %s", qPrintable(index.error));
        m_unreadableIndexReason = index.error;
        break;
    }
    if (m_unreadableIndexReason) {
        qCWarning(lcHistoryStorage, "History store is read-only for this session");
        m_access = Access::readOnlyUnreadable;
        return;
    }
    const QByteArray data = std::move(index.data);

    HistoryIndex::Decoded decoded = HistoryIndex::decode(data);
    m_items = std::move(decoded.items);
    std::stable_sort(m_items.begin(), m_items.end(),
        [](const HistoryItem &a, const HistoryItem &b) { return a.capturedAt > b.capturedAt; });
    for (const HistoryItem &item : std::as_const(m_items))
        m_liveIds.insert(item.id);

    if (decoded.intact)
        return;
    qCCritical(lcHistoryStorage, "Failed to load history index: %s", qPrintable(decoded.error));
    qCWarning(lcHistoryStorage, "Recovered %lld history items from the damaged index; %lld entries were unreadable",
        qint64(m_items.size()), qint64(decoded.damagedEntries));
    if (isReadOnly())
        return;
    if (!keepDamagedIndexAside(data)) {
        qCWarning(lcHistoryStorage, "History store is read-only for this session");
        m_access = Access::readOnlyUnreadable;
        return;
    }
    // Write the recovered list now, so that it is the index even if nothing
    // else changes this session.
    saveIndex();
}

bool HistoryStorageService::keepDamagedIndexAside(const QByteArray &data)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside;
    for (int n = 0;; ++n) {
        aside = m_root + QStringLiteral("/index.damaged-") + stamp + (n == 0 ? QString() : QStringLiteral("-%1").arg(n))
            + QStringLiteral(".json");
        if (!QFileInfo::exists(aside))
            break;
    }
    // A copy, not a move: index.json stays in place until the recovered list
    // has replaced it.
    QString error;
    if (!AtomicFile::write(aside, data, AtomicFile::Access::ownerOnly, &error)) {
        qCCritical(lcHistoryStorage, "Failed to keep the damaged history index: %s", qPrintable(error));
        return false;
    }
    qCWarning(lcHistoryStorage, "Kept the damaged history index as %s", qPrintable(aside));
    return true;
}

void HistoryStorageService::finishRecordedDeletions()
{
    // On the serial worker, ahead of every other job, with the list as it was
    // read: a deletion whose entry the index still names never reached the
    // index, and its capture stays.
    // The future is not needed: the destructor waits for the worker.
    (void)QtConcurrent::run(&m_worker, [this, items = m_items] {
        const RegularFileContents record = readRegularFile(m_deletionRecordPath, maxDeletionRecordBytes);
        if (record.outcome == RegularFileContents::Outcome::missing)
            return;
        const std::optional<QList<Removal>> removals
            = record.outcome == RegularFileContents::Outcome::read ? readDeletionRecord(record.data) : std::nullopt;
        if (!removals) {
            // Its files stay; the record is replaced by the next deletion.
            // One that is no plain file, or larger than any we write, is
            // never read: a FIFO would hold the worker up for good.
            qCWarning(lcHistoryStorage, "Ignored a damaged record of deleted history items");
            return;
        }
        removeFiles(*removals, items);
        QFile::remove(m_deletionRecordPath);
        if (!removals->isEmpty())
            qCInfo(lcHistoryStorage, "Finished %lld history deletions an earlier run left undone",
                qint64(removals->size()));
    });
}

std::optional<QList<HistoryStorageService::Removal>> HistoryStorageService::readDeletionRecord(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return std::nullopt;
    QList<Removal> removals;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        const QUuid id = QUuid::fromString(entry.value(QLatin1String("id")).toString());
        const QString filename = entry.value(QLatin1String("filename")).toString();
        // An entry without its id is skipped, never guessed at. The record
        // is a file anyone could have left: its picture goes only under the
        // name its id gives, never under another capture's name or that of a
        // picture a damaged index lost (a deletion of a hand-named entry
        // leaves that picture; nothing is lost).
        if (id.isNull())
            continue;
        removals.append({filename == HistoryItem::filenameFor(id) ? filename : QString(), id});
    }
    return removals;
}

void HistoryStorageService::recordDeletions(const QList<Removal> &removals) const
{
    QJsonArray entries;
    for (const Removal &removal : removals)
        entries.append(QJsonObject {
            {QStringLiteral("id"), HistoryItem::idText(removal.id)},
            {QStringLiteral("filename"), removal.imageName},
        });
    QString error;
    if (!AtomicFile::write(m_deletionRecordPath, QJsonDocument(entries).toJson(QJsonDocument::Compact),
            AtomicFile::Access::ownerOnly, &error))
        qCWarning(lcHistoryStorage, "Failed to record deleted history items: %s", qPrintable(error));
}

std::optional<HistoryItem> HistoryStorageService::item(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

qsizetype HistoryStorageService::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

std::optional<QString> HistoryStorageService::imagePath(const HistoryItem &item) const
{
    if (!item.hasPlainFilename())
        return std::nullopt;
    return m_imagesDir + QLatin1Char('/') + item.filename;
}

QString HistoryStorageService::thumbnailPath(const HistoryItem &item) const
{
    return m_thumbnailsDir + QLatin1Char('/') + item.thumbnailFilename();
}

QString HistoryStorageService::lastSaveError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastSaveError;
}

std::optional<QString> HistoryStorageService::readOnlyReason() const
{
    switch (m_access) {
    case Access::readWrite:
        return std::nullopt;
    case Access::readOnlyInUse:
        return QStringLiteral(
            "Another Framelark (process %1) is using the capture history; captures taken now are not added to it.")
            .arg(m_lockOwner);
    case Access::readOnlyUnreadable:
        if (m_unreadableIndexReason)
            return QStringLiteral(
                "%1: the capture history in %2 cannot be read; captures taken now are not added to it.")
                .arg(*m_unreadableIndexReason, m_root);
        return QStringLiteral("The capture history in %1 cannot be read; captures taken now are not added to it.")
            .arg(m_root);
    case Access::readOnlyUnwritable:
        return QStringLiteral("The capture history in %1 cannot be changed: its folder cannot be written to. Captures "
                              "taken now are not added to it, and none can be deleted.")
            .arg(m_root);
    }
    return std::nullopt;
}

void HistoryStorageService::tellCaptureNotRecorded(const QString &reason)
{
    if (m_toldCaptureNotRecorded)
        return;
    m_toldCaptureNotRecorded = true;
    if (m_options.notifications)
        m_options.notifications->post(QStringLiteral("Capture Not Added to History"), reason);
    emit captureNotRecorded(reason);
}

bool HistoryStorageService::refuseChange(const char *what) const
{
    if (!isReadOnly())
        return false;
    qCWarning(lcHistoryStorage, "History store is read-only; %s not saved", what);
    return true;
}

QCoro::Task<std::optional<QUuid>> HistoryStorageService::addItem(
    QImage image, QDateTime capturedAt, CaptureMode mode, Rect rect)
{
    if (m_options.historyEnabled && !m_options.historyEnabled())
        co_return std::nullopt;
    if (refuseChange("capture")) {
        tellCaptureNotRecorded(readOnlyReason().value_or(QString()));
        co_return std::nullopt;
    }

    const QUuid id = QUuid::createUuid();
    const QString filename = HistoryItem::filenameFor(id);
    const QString path = m_imagesDir + QLatin1Char('/') + filename;

    QPointer<HistoryStorageService> self(this);
    // The future is named first: g++ 12 destroys the captures of a lambda
    // written inside a co_await expression twice.
    QFuture<Written> writing = QtConcurrent::run(&m_worker, [image = std::move(image), path]() {
        return writePicture(image, path);
    });
    const Written result = co_await writing;
    if (!self)
        co_return std::nullopt;
    if (!result.encoded) {
        qCCritical(lcHistoryStorage, "Failed to create PNG data for history");
        // A valid picture fails to encode only for want of memory (a tall
        // capture that took most of it): told as a full folder is.
        tellCaptureNotRecorded(
            QStringLiteral("Not enough memory to encode the picture: captures taken now are not added to the "
                           "capture history in %1.")
                .arg(m_root));
        co_return std::nullopt;
    }
    if (!result.written) {
        qCCritical(lcHistoryStorage, "Failed to write history image: %s", qPrintable(result.error));
        // A full or read-only folder: told as a store that cannot record is,
        // the reason first, once until a capture is recorded again.
        tellCaptureNotRecorded(
            QStringLiteral("%1: captures taken now are not added to the capture history in %2.").arg(result.error, m_root));
        co_return std::nullopt;
    }

    HistoryItem item;
    item.id = id;
    item.filename = filename;
    item.capturedAt = capturedAt;
    item.mode = historyCaptureMode(mode);
    item.rectX = rect.x;
    item.rectY = rect.y;
    item.rectWidth = rect.width;
    item.rectHeight = rect.height;
    item.format = QStringLiteral("png");
    item.fileSize = result.size;
    m_items.prepend(item);
    {
        QMutexLocker lock(&m_mutex);
        m_liveIds.insert(id);
    }
    emit itemsChanged();

    QFuture<bool> saving = saveIndex();
    const bool saved = co_await saving;
    // The store went as its index was saved (the program ended): what would
    // look the new entry up finds no store left.
    if (!self)
        co_return std::nullopt;
    if (saved) {
        qCDebug(lcHistoryStorage, "Persisted history item %s", qPrintable(item.idText()));
        m_toldCaptureNotRecorded = false;
    } else {
        tellCaptureNotRecorded(
            QStringLiteral("%1: the capture history in %2 cannot be saved; captures taken now may be lost.")
                .arg(lastSaveError(), m_root));
    }
    co_return id;
}

QFuture<bool> HistoryStorageService::updateSavedTo(const QUuid &id, const QUrl &url)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || refuseChange("saved file link"))
        return readyFuture(false);
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    m_items[index] = m_items.at(index).withSavedTo(path);
    emit itemsChanged();
    return saveIndex();
}

QFuture<bool> HistoryStorageService::toggleFavorite(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || refuseChange("favourite"))
        return readyFuture(false);
    m_items[index] = m_items.at(index).withFavorited(!m_items.at(index).isFavorited);
    emit itemsChanged();
    return saveIndex();
}

QFuture<bool> HistoryStorageService::deleteItem(const QUuid &id)
{
    return deleteItems({id});
}

QFuture<bool> HistoryStorageService::deleteItems(const QList<QUuid> &ids)
{
    const QSet<QUuid> doomed(ids.cbegin(), ids.cend());
    if (doomed.isEmpty() || !std::any_of(m_items.cbegin(), m_items.cend(), [&](const HistoryItem &item) {
            return doomed.contains(item.id);
        }))
        return readyFuture(false);
    if (refuseChange("deletion"))
        return readyFuture(false);
    // Only the list changes here; the files' paths are made, and removed, by
    // the worker.
    QList<Removal> removals;
    removals.reserve(doomed.size());
    m_items.removeIf([&](const HistoryItem &item) {
        if (!doomed.contains(item.id))
            return false;
        removals.append({item.filename, item.id});
        return true;
    });
    {
        QMutexLocker lock(&m_mutex);
        for (const QUuid &id : doomed)
            m_liveIds.remove(id);
    }
    emit itemsChanged();
    // A line per item for thousands of them would be most of the work.
    if (removals.size() == 1)
        qCDebug(lcHistoryStorage, "Deleted history item %s", qPrintable(HistoryItem::idText(removals.first().id)));
    else
        qCDebug(lcHistoryStorage, "Deleted %lld history items", qint64(removals.size()));
    return saveIndex(std::move(removals));
}

QFuture<bool> HistoryStorageService::clearAll()
{
    if (refuseChange("clearing"))
        return readyFuture(false);
    QList<Removal> removals;
    removals.reserve(m_items.size());
    for (const HistoryItem &item : std::as_const(m_items))
        removals.append({item.filename, item.id});
    m_items.clear();
    {
        QMutexLocker lock(&m_mutex);
        m_liveIds.clear();
    }
    emit itemsChanged();
    QFuture<bool> saved = saveIndex(std::move(removals));
    qCDebug(lcHistoryStorage, "Cleared all history");
    return saved;
}

QFuture<bool> HistoryStorageService::saveIndex(QList<Removal> removals)
{
    {
        QMutexLocker lock(&m_mutex);
        m_latest.items = m_items;
        ++m_latest.generation;
    }
    return QtConcurrent::run(&m_worker, [this, removals = std::move(removals)] { return writePendingIndex(removals); });
}

bool HistoryStorageService::writePendingIndex(const QList<Removal> &removals)
{
    const QMutexLocker job(&m_indexJob);
    m_pendingRemovals += removals;
    // Written before the index that leaves the entries out, so that a crash
    // after it still tells the next start whose files to remove. Without the
    // record such files stay: nothing is lost.
    if (!removals.isEmpty())
        recordDeletions(m_pendingRemovals);
    Snapshot snapshot;
    bool newerQueued = false;
    {
        QMutexLocker lock(&m_mutex);
        snapshot = m_latest;
    }
    // A later change may already have been written by an earlier job, which
    // took the newest list when it ran.
    if (snapshot.generation > m_savedGeneration) {
        const QByteArray data = HistoryIndex::encode(snapshot.items);
        QString error;
        if (!AtomicFile::write(m_indexPath, data, AtomicFile::Access::ownerOnly, &error, m_options.beforeIndexReplace)) {
            // The files of deleted items stay: the index on disk still names
            // them. They go with the next save that succeeds.
            qCCritical(lcHistoryStorage, "Failed to save history index: %s", qPrintable(error));
            QMutexLocker lock(&m_mutex);
            m_lastSaveError = error;
            return false;
        }
        m_savedGeneration = snapshot.generation;
        QMutexLocker lock(&m_mutex);
        m_lastSaveError.clear();
    }
    {
        QMutexLocker lock(&m_mutex);
        newerQueued = m_latest.generation > snapshot.generation;
    }
    // Deletions one after another (the Delete key held down) each queue a
    // save: the files go with the last of them, checked once.
    if (!m_pendingRemovals.isEmpty() && !newerQueued) {
        removeFiles(std::exchange(m_pendingRemovals, {}), snapshot.items);
        QFile::remove(m_deletionRecordPath);
    }
    return true;
}

void HistoryStorageService::removeFiles(const QList<Removal> &removals, const QList<HistoryItem> &saved) const
{
    // A removal whose id the index still names is no deletion (a record the
    // index never caught up with, or one made by hand): the capture stays
    // whole. An edited index may have two entries name one image: a file
    // stays while an entry it belongs to is in the index.
    QSet<QUuid> savedIds;
    QSet<QString> savedImages;
    for (const HistoryItem &item : saved) {
        savedIds.insert(item.id);
        savedImages.insert(item.filename);
    }
    QSet<QString> images;
    QSet<QUuid> ids;
    for (const Removal &removal : removals) {
        if (savedIds.contains(removal.id))
            continue;
        ids.insert(removal.id);
        // A name that is no plain file name never leads out of the folder.
        if (HistoryItem::isPlainFileName(removal.imageName) && !savedImages.contains(removal.imageName))
            images.insert(removal.imageName);
    }
    for (const QString &image : std::as_const(images))
        QFile::remove(m_imagesDir + QLatin1Char('/') + image);
    for (const QUuid &id : std::as_const(ids))
        QFile::remove(m_thumbnailsDir + QLatin1Char('/') + HistoryItem::thumbnailFilenameFor(id));
}

bool HistoryStorageService::flush()
{
    m_worker.waitForDone();
    if (isReadOnly())
        return true;
    quint64 latest;
    {
        QMutexLocker lock(&m_mutex);
        latest = m_latest.generation;
    }
    if (latest <= m_savedGeneration)
        return true;
    // The last save failed: try once more, on this thread, as the process may
    // be about to end.
    return QtConcurrent::run(&m_worker, [this] { return writePendingIndex({}); }).result();
}

QImage HistoryStorageService::fittedThumbnail(const QImage &full)
{
    // Fitted into the box, small pictures enlarged.
    const double scale = std::min(
        thumbnailWidth * thumbnailPixelRatio / full.width(), thumbnailHeight * thumbnailPixelRatio / full.height());
    const QSize size(std::max(1, qRound(full.width() * scale)), std::max(1, qRound(full.height() * scale)));
    QImage fitted = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(thumbnailPixelRatio);
    return fitted;
}

void HistoryStorageService::keepThumbnail(const QImage &fitted, const QString &thumbPath, const QUuid &id)
{
    const std::optional<EncodedImage> jpeg = encodeJpeg(fitted, thumbnailQuality);
    if (!jpeg)
        return;
    QString error;
    const QString folder = QFileInfo(thumbPath).absolutePath();
    QDir().mkpath(folder);
    if (const auto temp = AtomicFile::writeTemporary(folder, *jpeg, AtomicFile::Access::ownerOnly, &error)) {
        // Decided under the lock that deletions take, so a thumbnail never
        // appears for an item already gone. A thumbnail can be made again,
        // so its rename does not wait for the disk.
        QMutexLocker lock(&m_mutex);
        if (m_liveIds.contains(id))
            AtomicFile::replace(*temp, thumbPath, &error, AtomicFile::Durability::quick);
        else
            AtomicFile::discard(*temp);
    }
}

QCoro::Task<QImage> HistoryStorageService::thumbnail(HistoryItem item)
{
    const std::optional<QString> image = imagePath(item);
    const QString thumbPath = thumbnailPath(item);
    const QUuid id = item.id;
    // A store another instance owns, or one that could not be read, is left
    // as it is: the thumbnail is made but not kept.
    const bool keep = !isReadOnly();
    QPointer<HistoryStorageService> self(this);
    QFuture<QImage> making = QtConcurrent::run(&m_thumbnailWorker, [this, image, thumbPath, id, keep]() -> QImage {
        {
            QImage stored(thumbPath);
            if (!stored.isNull()) {
                stored.setDevicePixelRatio(thumbnailPixelRatio);
                return isLive(id) ? stored : QImage();
            }
        }
        if (!image || !isLive(id))
            return {};
        QImageReader reader(*image);
        const QImage full = reader.read();
        if (full.isNull() || full.width() <= 0 || full.height() <= 0)
            return {};
        const QImage fitted = fittedThumbnail(full);
        if (keep)
            keepThumbnail(fitted, thumbPath, id);
        return isLive(id) ? fitted : QImage();
    });
    QImage result = co_await making;
    if (!self)
        co_return QImage();
    co_return result;
}

bool HistoryStorageService::isLive(const QUuid &id) const
{
    QMutexLocker lock(&m_mutex);
    return m_liveIds.contains(id);
}

QCoro::Task<bool> HistoryStorageService::replaceImage(QUuid id, QImage image)
{
    const std::optional<HistoryItem> found = item(id);
    if (!found || refuseChange("edited picture"))
        co_return false;
    const std::optional<QString> path = imagePath(*found);
    if (!path || image.isNull())
        co_return false;
    const QString thumbPath = thumbnailPath(*found);

    QPointer<HistoryStorageService> self(this);
    // On the worker that writes the index and removes the files of deleted
    // items, so that a deletion queued before never sees its file come back.
    QFuture<Written> writing = QtConcurrent::run(&m_worker, [this, image, path = *path, id]() {
        if (!isLive(id)) {
            Written gone;
            gone.live = false;
            return gone;
        }
        return writePicture(image, path);
    });
    const Written result = co_await writing;
    if (!self)
        co_return false;
    if (!result.live)
        co_return false;
    if (!result.encoded) {
        qCCritical(lcHistoryStorage, "Failed to create PNG data for history");
        co_return false;
    }
    if (!result.written) {
        qCCritical(lcHistoryStorage, "Failed to write history image: %s", qPrintable(result.error));
        co_return false;
    }
    // The thumbnail follows on its own worker, after any made from the
    // earlier picture, so that the last one written is the new picture's.
    QFuture<void> thumbnailing = QtConcurrent::run(
        &m_thumbnailWorker, [this, image, thumbPath, id] { keepThumbnail(fittedThumbnail(image), thumbPath, id); });
    co_await thumbnailing;
    if (!self)
        co_return false;
    const qsizetype index = indexOf(id);
    if (index < 0)
        co_return false;
    m_items[index] = m_items.at(index).withFileSize(result.size);
    emit itemsChanged();
    emit imageReplaced(id);
    saveIndex();
    qCInfo(lcHistoryStorage, "Replaced the picture of history item %s", qPrintable(HistoryItem::idText(id)));
    co_return true;
}

} // namespace framelark
