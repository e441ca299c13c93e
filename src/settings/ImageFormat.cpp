#include "settings/ImageFormat.h"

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

} // namespace framelark
