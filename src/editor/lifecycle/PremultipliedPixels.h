#pragma once

#include <QImage>

namespace framelark {

// Reads a picture's pixels as premultiplied 8-bit red, green, blue and alpha.
// The 32-bit formats of screenshots are read in place: the analyses look at a
// small share of the pixels, and a copy of a 4K picture would cost more than
// all their reads. Other formats are converted once.
class PremultipliedPixels
{
public:
    struct Pixel {
        int r = 0;
        int g = 0;
        int b = 0;
        int a = 0;
    };

    explicit PremultipliedPixels(const QImage &image);

    // True when the picture is empty or could not be converted.
    bool isNull() const { return m_bits == nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    Pixel at(int x, int y) const
    {
        const QRgb stored = reinterpret_cast<const QRgb *>(m_bits + qsizetype(y) * m_bytesPerLine)[x];
        const QRgb p = m_premultiply ? qPremultiply(stored) : stored;
        return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
    }

private:
    QImage m_image;
    const uchar *m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_premultiply = false;
};

} // namespace framelark
