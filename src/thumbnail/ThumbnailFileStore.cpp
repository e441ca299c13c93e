/*
 * Writes pictures into per-file folders under a cache folder for handing to other programs, and
 * later removes them. The constructor deletes folders older than keptFor. startWriting creates a
 * fresh folder on the calling thread, then encodes and writes on a worker thread. It returns the
 * path at once, with a future that carries the error text, empty on success. write blocks on that
 * future, and removeLater deletes a file and its folder after a delay. Failures set m_error.
 */
#include "thumbnail/ThumbnailFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/ImageCodec.h"
#include "thumbnail/ThumbnailLogging.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace framelark {

namespace {

// One folder per file ("share-" and six letters or digits), so that two
// captures within the same second keep the generated name side by side.
const QString folderPrefix = QStringLiteral("share-");
// Matches the names QTemporaryDir makes from the prefix and its XXXXXX template, so the sweep
// looks only at folders named the way this store names them.
const QString folderPattern = QStringLiteral("share-??????");

} // namespace

QString ThumbnailFileStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Framelark");
}

ThumbnailFileStore::ThumbnailFileStore(ThumbnailSettings &settings, QString folder)
    : m_settings(settings)
    , m_folder(std::move(folder))
{
    removeExpired();
}

void ThumbnailFileStore::removeExpired()
{
    // A folder last modified before now minus keptFor is removed; one modified at or after that
    // moment is kept.
    const QDateTime cutOff = QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(keptFor).count());
    const QFileInfoList entries
        = QDir(m_folder).entryInfoList({folderPattern}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    int removed = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().toUTC() >= cutOff)
            continue;
        // A folder that cannot be removed is logged and left in place.
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
        else
            qCWarning(lcDragDrop, "Could not remove %s", qUtf8Printable(entry.absoluteFilePath()));
    }
    if (removed > 0)
        qCDebug(lcDragDrop, "Removed %d files handed to other programs more than a day ago", removed);
}

std::optional<ThumbnailFileStore::Pending> ThumbnailFileStore::startWriting(const QImage &image)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("Failed to save: cannot create %1").arg(m_folder);
        qCWarning(lcDragDrop, "Cannot create %s", qUtf8Printable(m_folder));
        return std::nullopt;
    }
    // QTemporaryDir replaces XXXXXX with six random characters, so each file gets its own folder.
    QTemporaryDir own(QDir(m_folder).filePath(folderPrefix + QStringLiteral("XXXXXX")));
    if (!own.isValid()) {
        m_error = QStringLiteral("Failed to save: ") + own.errorString();
        qCWarning(lcDragDrop, "Cannot create a folder in %s: %s", qUtf8Printable(m_folder),
            qUtf8Printable(own.errorString()));
        return std::nullopt;
    }
    // The worker thread writes into this folder and the caller uses its path, so it must outlive
    // this object.
    own.setAutoRemove(false);
    const QString path = QDir(own.path()).filePath(m_settings.generateFilename());
    const bool jpeg = m_settings.defaultFormatIsJpeg();
    const double quality = m_settings.jpegQuality();
    // The image, path, format and quality are copied into the lambda, so the worker never touches
    // the store or its settings.
    QFuture<QString> failure = QtConcurrent::run([image, path, jpeg, quality]() -> QString {
        QString error;
        const auto data = jpeg ? encodeJpeg(image, quality) : encodePng(image);
        if (!data) {
            error = QStringLiteral("Failed to encode image");
            qCWarning(lcDragDrop, "Failed to encode image to %s", jpeg ? "JPEG" : "PNG");
        } else if (!AtomicFile::write(path, *data, AtomicFile::Access::document, &error)) {
            qCWarning(lcDragDrop, "Failed to write file: %s", qUtf8Printable(error));
            error = QStringLiteral("Failed to save: ") + error;
        } else {
            qCDebug(lcDragDrop, "Wrote %s for another program", qUtf8Printable(QFileInfo(path).fileName()));
            return {};
        }
        // On any failure the file's whole folder is removed, along with anything partly written.
        QDir(QFileInfo(path).path()).removeRecursively();
        return error;
    });
    // The path comes back before the file exists; the caller must check the future's result before
    // using the file.
    return Pending {path, std::move(failure)};
}

std::optional<QString> ThumbnailFileStore::write(const QImage &image)
{
    std::optional<Pending> pending = startWriting(image);
    if (!pending)
        return std::nullopt;
    // result() blocks the calling thread until the worker finishes.
    const QString failure = pending->failure.result();
    if (!failure.isEmpty()) {
        m_error = failure;
        return std::nullopt;
    }
    return pending->path;
}

// The lambda keeps only a copy of the path, so it does not need the store to still exist. rmdir
// succeeds only if the folder is empty by then.
void ThumbnailFileStore::removeLater(const QString &path, int delayMs)
{
    QTimer::singleShot(delayMs, [path] {
        QFile::remove(path);
        QDir().rmdir(QFileInfo(path).path());
    });
}

} // namespace framelark
