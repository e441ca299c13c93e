/*
 * File helpers for imported wallpaper pictures: ordering picked URLs by file name, recognising
 * picture names by MIME type, and copying a picture under a fresh UUID name into a folder. The
 * copy reports a failure kind and a message instead of throwing.
 */
#include "editor/model/WallpaperFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>

namespace framelark {

void sortURLsByLastPathComponent(QList<QUrl> &urls)
{
    // QString compares UTF-16 units, which orders characters beyond the basic
    // plane before U+E000...U+FFFF; code points keep the plain order.
    const auto key = [](const QUrl &url) { return url.fileName().normalized(QString::NormalizationForm_C).toUcs4(); };
    // Stable, so URLs with equal keys keep their input order; the key is rebuilt on each
    // comparison.
    std::stable_sort(urls.begin(), urls.end(), [&key](const QUrl &a, const QUrl &b) { return key(a) < key(b); });
}

bool isPictureFileName(const QString &fileName)
{
    // Without a suffix the MIME lookup is skipped and the name never counts as a picture.
    if (QFileInfo(fileName).suffix().isEmpty())
        return false;
    // Static, so the database is made once and shared by every call.
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    return std::any_of(types.begin(), types.end(),
        [](const QMimeType &type) { return type.name().startsWith(QLatin1String("image/")); });
}

PictureCopy copyPictureIntoFolder(const QString &sourcePath, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return {{}, PictureCopy::Failure::folder, QStringLiteral("cannot create the folder %1").arg(folder)};
    QString extension = QFileInfo(sourcePath).suffix();
    if (extension.isEmpty())
        extension = QStringLiteral("png");
    const QString destination = QDir(folder).filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + extension);
    // QFile::copy does not overwrite, so a file already at the destination is removed first.
    if (QFileInfo::exists(destination)) {
        QFile inTheWay(destination);
        if (!inTheWay.remove())
            return {{}, PictureCopy::Failure::copy, inTheWay.errorString()};
    }
    QFile source(sourcePath);
    if (!source.copy(destination))
        return {{}, PictureCopy::Failure::copy, source.errorString()};
    // On success the error text stays empty.
    return {QUrl::fromLocalFile(destination), PictureCopy::Failure::none, {}};
}

} // namespace framelark
