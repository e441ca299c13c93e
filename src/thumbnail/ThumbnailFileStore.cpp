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
    : m_settings(settings)
    , m_dir(QDir::temp().filePath(QStringLiteral("framelark-XXXXXX")))
{ }

std::optional<QString> ThumbnailFileStore::write(const QImage &image)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("Failed to save: no temporary folder");
        return std::nullopt;
    }
    const bool jpeg = m_settings.defaultFormatIsJpeg();
    const auto data = jpeg ? encodeJpeg(image, m_settings.jpegQuality()) : encodePng(image);
    if (!data) {
        m_error = QStringLiteral("Failed to encode image");
        qCWarning(lcDragDrop, "Failed to encode image to %s", jpeg ? "JPEG" : "PNG");
        return std::nullopt;
    }
    // Each file gets a folder of its own so that two captures within the same
    // second keep the generated name without overwriting each other.
    const QString sub = m_dir.filePath(QString::number(++m_counter));
    QDir().mkpath(sub);
    const QString path = QDir(sub).filePath(m_settings.generateFilename());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        m_error = QStringLiteral("Failed to save: ") + file.errorString();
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
