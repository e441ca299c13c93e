#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace framelark {

// Sorts file URLs by their file names, ascending, comparing the composed
// (NFC) names code point by code point: case-sensitive and the same in every
// locale. Equal names keep their order.
void sortURLsByLastPathComponent(QList<QUrl> &urls);

// Whether a file name's extension names a picture type ("a.png", "b.JPG");
// a name without an extension never does.
bool isPictureFileName(const QString &fileName);

// A picked picture copied byte for byte into a wallpaper folder under a new
// name: an upper-case UUID, a point and the source's extension ("png" when
// it has none). The folder is made when missing.
struct PictureCopy {
    enum class Failure { none, folder, copy };

    QUrl url; // the copy, when it was made
    Failure failure = Failure::none;
    QString error; // what went wrong, for the user

    bool succeeded() const { return failure == Failure::none; }
};
PictureCopy copyPictureIntoFolder(const QString &sourcePath, const QString &folder);

} // namespace framelark
