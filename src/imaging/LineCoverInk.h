#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

// What the line cover's parts share: which pixels of a picture stand out
// from the page around a line.
namespace framelark::LineCover::detail {

// A pixel this far from the page in some colour component is ink: the
// smoothed edge of a neighbouring glyph counts too.
constexpr int inkDistance = 24;
// A pixel this far from the page is part of a glyph that touches it: the
// faintest edges of smoothing, which join a glyph's parts.
constexpr int edgeDistance = 8;
// A pixel this far from the page is plainly part of a glyph, not the faint
// edge of its smoothing: what a cover must hold even where the ink of
// another line comes as near (the smoothed edges of the two may share a
// row).
constexpr int solidDistance = 40;

// The most common colour of the pixels just around `line`, counted in steps
// of 16 per component.
inline QRgb pageAround(const QImage &picture, QRect line)
{
    const QRect ring = line.adjusted(-3, -3, 3, 3) & picture.rect();
    struct Count {
        std::uint32_t count = 0;
        QRgb first = 0;
    };
    std::unordered_map<std::uint16_t, Count> counts;
    Count best;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (line.contains(x, y))
                continue;
            const QRgb p = row[x];
            const auto bucket
                = std::uint16_t(qRed(p) >> 4 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4) << 8 | (qAlpha(p) >> 4) << 12);
            Count &c = counts[bucket];
            if (c.count++ == 0)
                c.first = p;
            if (c.count > best.count)
                best = c;
        }
    }
    return best.count > 0 ? best.first : picture.pixel(line.center());
}

inline QImage argb32(const QImage &picture)
{
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            || picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline int distance(QRgb p, QRgb page)
{
    return std::max({std::abs(qRed(p) - qRed(page)), std::abs(qGreen(p) - qGreen(page)),
        std::abs(qBlue(p) - qBlue(page)), std::abs(qAlpha(p) - qAlpha(page))});
}

// Which pixels of a picture stand out from the page around a line.
class Ink
{
public:
    Ink(const QImage &picture, QRect line, int threshold = inkDistance)
        : m_pixels(argb32(picture))
        , m_page(pageAround(m_pixels, line))
        , m_threshold(threshold)
    {
    }

    const QImage &pixels() const { return m_pixels; }
    QRgb page() const { return m_page; }

    bool at(int x, int y) const { return strength(x, y) > m_threshold; }
    int strength(int x, int y) const
    {
        return distance(reinterpret_cast<const QRgb *>(m_pixels.constScanLine(y))[x], m_page);
    }
    bool inColumn(int x, int top, int bottom) const
    {
        for (int y = top; y <= bottom; ++y)
            if (at(x, y))
                return true;
        return false;
    }
    bool inRow(int y, int left, int right) const
    {
        for (int x = left; x <= right; ++x)
            if (at(x, y))
                return true;
        return false;
    }

private:
    QImage m_pixels;
    QRgb m_page;
    int m_threshold;
};

} // namespace framelark::LineCover::detail
