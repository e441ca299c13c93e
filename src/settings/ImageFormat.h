#pragma once

#include "core/CaseList.h"

#include <QHashFunctions>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace framelark {

// The export format of a picture. Stored and shown by its raw value ("PNG",
// "JPEG"); files get its extension. Its cases, in the order the Export page
// lists them, are allCases<ImageFormat>(); only the exact raw values make a
// format through fromRawValue<ImageFormat>().
struct ImageFormat {
    enum Case : quint8 { png, jpeg };

    constexpr ImageFormat() = default;
    constexpr ImageFormat(Case c)
        : value(c)
    { }

    Case value = png;

    // "png" or "jpg", without the dot.
    QString fileExtension() const;
    // "image/png" or "image/jpeg".
    QString mimeType() const;
    bool operator==(const ImageFormat &) const = default;
};

template<> struct CaseList<ImageFormat> {
    static constexpr std::array cases {ImageFormat(ImageFormat::png), ImageFormat(ImageFormat::jpeg)};
};

// "PNG" or "JPEG".
QString rawValue(ImageFormat format);

// Why a file of `format` cannot hold a picture of `size` ("This picture is
// 8 × 70000 pixels, and JPEG holds at most 65,535 pixels a side: save it as
// PNG."); none when it can.
std::optional<QString> tooLargeFor(ImageFormat format, QSize size);

inline size_t qHash(ImageFormat format, size_t seed = 0) noexcept
{
    return ::qHash(int(format.value), seed);
}

} // namespace framelark
