#include "platform/ImageCodec.h"

#include <QBuffer>

namespace framelark {

// Placeholder encoders through Qt; replaced by libdeflate / libjpeg-turbo.
std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodeJpeg(const QImage &image, double quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!image.save(&buffer, "JPEG", qBound(0, int(quality * 100), 100)))
        return std::nullopt;
    return bytes;
}

} // namespace framelark
