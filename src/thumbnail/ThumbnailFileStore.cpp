#include "thumbnail/ThumbnailFileStore.h"

#include "platform/ImageCodec.h"
#include "thumbnail/ThumbnailLogging.h"
#include "thumbnail/ThumbnailSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace framelark {

ThumbnailFileStore::ThumbnailFileStore(ThumbnailSettings &settings)
    : settings(settings)
    , dir(QDir::temp().filePath(QStringLiteral("framelark-XXXXXX")))
{ }

std::optional<QString> ThumbnailFileStore::write(const QImage &image)
{
    if (!dir.isValid()) {
        error = QStringLiteral("Failed to save: no temporary folder");
        return std::nullopt;
    }
    const bool jpeg = settings.defaultFormatIsJpeg();
    const auto data = jpeg ? encodeJpeg(image, settings.jpegQuality()) : encodePng(image);
    if (!data) {
        error = QStringLiteral("Failed to encode image");
        qCWarning(lcDragDrop, "Failed to encode image to %s", jpeg ? "JPEG" : "PNG");
        return std::nullopt;
    }
    // Each file gets a folder of its own so that two captures within the same
    // second keep the generated name without overwriting each other.
    const QString sub = dir.filePath(QString::number(++counter));
    QDir().mkpath(sub);
    const QString path = QDir(sub).filePath(settings.generateFilename());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        error = QStringLiteral("Failed to save: ") + file.errorString();
        qCWarning(lcDragDrop, "Failed to write file: %s", qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    qCInfo(lcDragDrop, "Wrote %s for another program", qUtf8Printable(QFileInfo(path).fileName()));
    return path;
}

void ThumbnailFileStore::removeLater(const QString &path, int delayMs)
{
    QTimer::singleShot(delayMs, [path] {
        QFile::remove(path);
        QDir().rmdir(QFileInfo(path).path());
    });
}

} // namespace framelark
