#include "imaging/Pixellate.h"

#include "imaging/ImageMemory.h"
#include "imaging/NoiseOverlay.h"
#include "imaging/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace framelark::Pixellate {

namespace {

// A run of pixels [first, end) along one axis that falls into one cell.
struct Span {
    int first = 0;
    int end = 0;
};

// The cells that `count` pixels from `start` fall into, in order.
std::vector<Span> spansAlong(int start, int count, double origin, double cellSize)
{
    std::vector<Span> spans;
    double currentCell = std::nan("");
    for (int i = 0; i < count; ++i) {
        const double cell = std::floor((start + i + 0.5 - origin) / cellSize);
        if (spans.empty() || cell != currentCell) {
            spans.push_back({start + i, start + i + 1});
            currentCell = cell;
        } else {
            spans.back().end = start + i + 1;
        }
    }
    return spans;
}

} // namespace

bool pixellateArea(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const NoiseOverlay *noise)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!std::isfinite(cellSize) || !(cellSize > 0) || !std::isfinite(gridOrigin.x()) || !std::isfinite(gridOrigin.y()))
        return false;
    area &= image.rect();
    if (area.isEmpty())
        return true;
    if (!ownPixels(image))
        return false;
    try {
        const std::vector<Span> columns = spansAlong(area.x(), area.width(), gridOrigin.x(), cellSize);
        const std::vector<Span> rows = spansAlong(area.y(), area.height(), gridOrigin.y(), cellSize);
        const int cellRowsPerPiece = std::max(1, int(32 / cellSize));
        parallelRows(int(rows.size()), cellRowsPerPiece, [&](int begin, int end) {
            std::vector<std::uint64_t> sums(columns.size() * 4);
            std::vector<std::uint32_t> averages(columns.size());
            for (int r = begin; r < end; ++r) {
                const Span band = rows[std::size_t(r)];
                std::fill(sums.begin(), sums.end(), 0);
                for (int y = band.first; y < band.end; ++y) {
                    const std::uint8_t *line = image.constScanLine(y);
                    for (std::size_t c = 0; c < columns.size(); ++c) {
                        std::uint64_t *sum = sums.data() + 4 * c;
                        const std::uint8_t *pixel = line + 4 * std::size_t(columns[c].first);
                        const std::uint8_t *last = line + 4 * std::size_t(columns[c].end);
                        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                        for (; pixel < last; pixel += 4) {
                            s0 += pixel[0];
                            s1 += pixel[1];
                            s2 += pixel[2];
                            s3 += pixel[3];
                        }
                        sum[0] += s0;
                        sum[1] += s1;
                        sum[2] += s2;
                        sum[3] += s3;
                    }
                }
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const std::uint64_t n = std::uint64_t(columns[c].end - columns[c].first) * (band.end - band.first);
                    std::uint32_t pixel = 0;
                    for (int k = 0; k < 4; ++k)
                        pixel |= std::uint32_t((sums[4 * c + std::size_t(k)] + n / 2) / n) << (8 * k);
                    averages[c] = pixel;
                }
                for (int y = band.first; y < band.end; ++y) {
                    auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
                    for (std::size_t c = 0; c < columns.size(); ++c)
                        std::fill(line + columns[c].first, line + columns[c].end, averages[c]);
                    if (noise)
                        noise->apply(line + area.x(), area.x(), y, area.width());
                }
            }
        });
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace framelark::Pixellate
