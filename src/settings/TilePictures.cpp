#include "settings/TilePictures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <climits>

namespace framelark {

QImage TilePictures::read(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return {};
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(path)
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size());
    if (const QImage *hit = m_pictures.object(key))
        return *hit;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Twice a tile's widest, so that a large desktop picture costs a tile
    // little.
    constexpr int wanted = 2 * 240;
    if (size.isValid() && size.width() > wanted)
        reader.setScaledSize(size.scaled(wanted, wanted, Qt::KeepAspectRatioByExpanding));
    QImage picture = reader.read();
    // A reader that cannot scale while decoding gives the picture whole.
    if (!picture.isNull() && picture.width() > wanted)
        picture = picture.scaled(picture.size().scaled(wanted, wanted, Qt::KeepAspectRatioByExpanding),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull())
        return {};
    m_pictures.insert(key, new QImage(picture), int(std::min<qint64>(picture.sizeInBytes(), INT_MAX)));
    return picture;
}

} // namespace framelark
