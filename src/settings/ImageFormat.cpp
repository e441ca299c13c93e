#include "settings/ImageFormat.h"

namespace framelark {

QString ImageFormat::rawValue() const
{
    return value == jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG");
}

QString ImageFormat::fileExtension() const
{
    return value == jpeg ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString ImageFormat::mimeType() const
{
    return value == jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
}

std::optional<ImageFormat> ImageFormat::fromRawValue(const QString &text)
{
    for (ImageFormat format : allCases())
        if (text == format.rawValue())
            return format;
    return std::nullopt;
}

} // namespace framelark
