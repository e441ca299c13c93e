/*
 * Maps an ImageFormat to its raw value, file extension and MIME type, treating every case other
 * than jpeg as PNG. It also reports when a picture is too big to be saved as JPEG.
 */
#include "settings/ImageFormat.h"

#include "platform/ImageCodec.h"

#include <QLocale>

namespace framelark {

QString rawValue(ImageFormat format)
{
    return format == ImageFormat::jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG");
}

QString ImageFormat::fileExtension() const
{
    return value == jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString ImageFormat::mimeType() const
{
    return value == jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
}

std::optional<QString> tooLargeFor(ImageFormat format, QSize size)
{
    // PNG never has a limit, and a side equal to jpegMaximumSide still fits; only a larger side
    // fails.
    if (format != ImageFormat::jpeg || (size.width() <= jpegMaximumSide && size.height() <= jpegMaximumSide))
        return std::nullopt;
    return QStringLiteral(
        "This picture is %1 \u00D7 %2 pixels, and JPEG holds at most %3 pixels a side: save it as PNG.")
        .arg(size.width())
        .arg(size.height())
        .arg(QLocale(QLocale::English).toString(jpegMaximumSide));
}

} // namespace framelark
