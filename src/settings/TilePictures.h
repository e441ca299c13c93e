#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <QUrl>

namespace framelark {

// The pictures of the picture tiles, read at about the size a tile shows
// them, and kept: a page or panel built again shows its tiles without
// decoding anything. A file changed since (its time or size) is read anew.
// The program's root keeps one set for the Background page and the editors'
// side panels. Main thread only.
class TilePictures
{
public:
    // The picture of a file, or a null picture when it is no picture. The
    // reader keeps its allocation limit, so a picture too large to decode
    // gives the null picture instead of taking the memory.
    QImage read(const QUrl &url);

private:
    QCache<QString, QImage> m_pictures {24 * 1024 * 1024};
};

} // namespace framelark
