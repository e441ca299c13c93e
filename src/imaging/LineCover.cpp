#include "imaging/LineCover.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace framelark::LineCover {

namespace {

// A pixel this far from the page in some colour component is ink: the
// smoothed edge of a neighbouring glyph counts too.
constexpr int inkDistance = 24;

// The most common colour of the pixels just around `line`, counted in steps
// of 16 per component.
QRgb pageAround(const QImage &picture, QRect line)
{
    const QRect ring = line.adjusted(-3, -3, 3, 3) & picture.rect();
    std::vector<std::uint32_t> counts(16 * 16 * 16 * 16);
    std::vector<QRgb> first(counts.size());
    std::size_t best = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (line.contains(x, y))
                continue;
            const QRgb p = row[x];
            const std::size_t bucket = std::size_t(qRed(p) >> 4) | std::size_t(qGreen(p) >> 4) << 4
                | std::size_t(qBlue(p) >> 4) << 8 | std::size_t(qAlpha(p) >> 4) << 12;
            if (counts[bucket]++ == 0)
                first[bucket] = p;
            if (counts[bucket] > counts[best])
                best = bucket;
        }
    }
    return counts[best] > 0 ? first[best] : picture.pixel(line.center());
}

} // namespace

QRect grown(const QImage &picture, QRect line, Reach reach, int gap)
{
    line &= picture.rect();
    if (line.isEmpty())
        return line;
    const QImage pixels = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            || picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb page = pageAround(pixels, line);
    const auto isInk = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb *>(pixels.constScanLine(y))[x];
        return std::abs(qRed(p) - qRed(page)) > inkDistance || std::abs(qGreen(p) - qGreen(page)) > inkDistance
            || std::abs(qBlue(p) - qBlue(page)) > inkDistance || std::abs(qAlpha(p) - qAlpha(page)) > inkDistance;
    };
    const auto columnHasInk = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (isInk(x, y))
                return true;
        return false;
    };
    const auto rowHasInk = [&](int y, int left, int right) {
        for (int x = left; x <= right; ++x)
            if (isInk(x, y))
                return true;
        return false;
    };
    // Moves one side outward step by step until it has gone `far`, met ink
    // (then it stays `gap` short of it) or the picture's edge.
    const auto reachOut = [&](int from, int step, int far, int limit, auto &&hasInk) {
        for (int i = 1; i <= far + gap; ++i) {
            const int next = from + step * i;
            if ((step > 0 && next > limit) || (step < 0 && next < limit))
                break;
            if (hasInk(next)) {
                const int shortOf = next - step * (1 + gap);
                return step > 0 ? std::clamp(shortOf, from, from + far) : std::clamp(shortOf, from - far, from);
            }
        }
        return step > 0 ? std::min(from + far, limit) : std::max(from - far, limit);
    };
    QRect r = line;
    r.setLeft(reachOut(line.left(), -1, std::max(reach.left, 0), 0,
        [&](int x) { return columnHasInk(x, line.top(), line.bottom()); }));
    r.setRight(reachOut(line.right(), 1, std::max(reach.right, 0), pixels.width() - 1,
        [&](int x) { return columnHasInk(x, line.top(), line.bottom()); }));
    r.setTop(reachOut(line.top(), -1, std::max(reach.top, 0), 0, [&](int y) { return rowHasInk(y, r.left(), r.right()); }));
    r.setBottom(reachOut(line.bottom(), 1, std::max(reach.bottom, 0), pixels.height() - 1,
        [&](int y) { return rowHasInk(y, r.left(), r.right()); }));
    return r;
}

} // namespace framelark::LineCover
