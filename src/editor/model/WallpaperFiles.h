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

} // namespace framelark
