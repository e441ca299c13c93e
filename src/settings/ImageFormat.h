#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace framelark {

// The export format of a picture. Stored and shown by its raw value ("PNG",
// "JPEG"); files get its extension.
struct ImageFormat {
    enum Case : quint8 { png, jpeg };

    constexpr ImageFormat() = default;
    constexpr ImageFormat(Case c)
        : value(c)
    { }

    Case value = png;

    // "PNG" or "JPEG".
    QString rawValue() const;
    // "png" or "jpg", without the dot.
    QString fileExtension() const;
    // "image/png" or "image/jpeg".
    QString mimeType() const;
    // Only the exact raw values give a format; anything else (other case,
    // blanks) gives none.
    static std::optional<ImageFormat> fromRawValue(const QString &text);
    // Every format in the order the Export page lists them.
    static QList<ImageFormat> allCases() { return {png, jpeg}; }

    bool operator==(const ImageFormat &) const = default;
};

inline size_t qHash(ImageFormat format, size_t seed = 0) noexcept
{
    return ::qHash(int(format.value), seed);
}

} // namespace framelark
