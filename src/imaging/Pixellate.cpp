/*
 * Pixellates a clipped area by mapping each pixel centre to a grid cell along each axis, then, for
 * each cell row, summing every cell's pixels and writing one colour back per cell, optionally
 * shifted by keyed normal noise and covered with grain. Cell rows are split across threads by
 * parallelRows; each piece reads and writes only its own rows and keeps its own buffers.
 */
#include "imaging/Pixellate.h"

#include "imaging/ImageMemory.h"
#include "imaging/NoiseOverlay.h"
#include "imaging/ParallelRows.h"
#include "imaging/RedactionNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace framelark::Pixellate {

namespace {

// A run of pixels [first, end) along one axis that falls into one cell, and
// that cell's place in the grid.
struct Span {
    int first = 0;
    int end = 0;
    std::int64_t cell = 0;
};

// The cells that `count` pixels from `start` fall into, in order.
std::vector<Span> spansAlong(int start, int count, double origin, double cellSize)
{
    std::vector<Span> spans;
    double currentCell = std::nan("");
    for (int i = 0; i < count; ++i) {
        // Worked, with origin 0 and cellSize 2.5: centres 0.5 and 1.5 fall in cell 0, centres 2.5
        // to 4.5 in cell 1, and 5.5 in cell 2, giving spans [0,2), [2,5) and [5,…).
        const double cell = std::floor((start + i + 0.5 - origin) / cellSize);
        if (spans.empty() || cell != currentCell) {
            spans.push_back({start + i, start + i + 1, std::int64_t(cell)});
            currentCell = cell;
        } else {
            spans.back().end = start + i + 1;
        }
    }
    return spans;
}

// The cell's colour: each component's average, moved by `shift` times the
// component's standard deviation (for a shift of 0, only the average).
std::uint32_t cellColour(const std::uint64_t *sums, const std::uint64_t *squares, std::uint64_t n, double shift)
{
    std::uint32_t pixel = 0;
    for (int k = 0; k < 4; ++k) {
        const std::uint64_t sum = sums[k];
        // Rounded average: a sum of 10 over n = 4 gives (10 + 2) / 4 = 3.
        std::uint32_t value = std::uint32_t((sum + n / 2) / n);
        // Byte 3 is alpha (or unused) on a little-endian machine; it keeps
        // its average.
        if (shift != 0 && k < 3) {
            const double mean = double(sum) / double(n);
            // Variance is the mean of squares less the squared mean, floored at 0 against
            // rounding; pixels 0 and 255 give mean 127.5 and spread 127.5, so a shift of 0.5 asks
            // for 191.25.
            const double spread = std::sqrt(std::max(0.0, double(squares[k]) / double(n) - mean * mean));
            value = std::uint32_t(std::lround(RedactionNoise::reflected(mean + shift * spread, 255)));
        }
        pixel |= value << (8 * k);
    }
    // Premultiplied components stay no larger than their alpha.
    const std::uint32_t alpha = pixel >> 24;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t value = (pixel >> (8 * k)) & 0xFF;
        if (value > alpha)
            pixel = (pixel & ~(0xFFu << (8 * k))) | (alpha << (8 * k));
    }
    return pixel;
}

} // namespace

bool pixellateArea(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const CellNoise &noise)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!std::isfinite(cellSize) || !(cellSize > 0) || !std::isfinite(gridOrigin.x()) || !std::isfinite(gridOrigin.y()))
        return false;
    // Clipping first means an area partly outside the picture pixellates only its inside part, and
    // an area with nothing inside still counts as success.
    area &= image.rect();
    if (area.isEmpty())
        return true;
    if (!ownPixels(image))
        return false;
    try {
        const std::vector<Span> columns = spansAlong(area.x(), area.width(), gridOrigin.x(), cellSize);
        const std::vector<Span> rows = spansAlong(area.y(), area.height(), gridOrigin.y(), cellSize);
        // Pieces cover about 32 pixel rows: a cellSize of 8 gives 4 cell rows per piece, and any
        // size above 32 gives 1.
        const int cellRowsPerPiece = std::max(1, int(32 / cellSize));
        const bool shifted = noise.noise && noise.contrast > 0;
        parallelRows(int(rows.size()), cellRowsPerPiece, [&](int begin, int end) {
            // Buffers live inside the job, so each piece has its own, and threads share only the
            // read-only spans and the image rows they own.
            std::vector<std::uint64_t> sums(columns.size() * 4);
            // Sums of squares, only when the spread is wanted.
            std::vector<std::uint64_t> squares(shifted ? columns.size() * 4 : 0);
            std::vector<std::uint32_t> colours(columns.size());
            for (int r = begin; r < end; ++r) {
                const Span band = rows[std::size_t(r)];
                std::fill(sums.begin(), sums.end(), 0);
                std::fill(squares.begin(), squares.end(), 0);
                for (int y = band.first; y < band.end; ++y) {
                    const std::uint8_t *line = image.constScanLine(y);
                    for (std::size_t c = 0; c < columns.size(); ++c) {
                        std::uint64_t *sum = sums.data() + 4 * c;
                        const std::uint8_t *pixel = line + 4 * std::size_t(columns[c].first);
                        const std::uint8_t *last = line + 4 * std::size_t(columns[c].end);
                        // 32-bit partial sums for one span of one row, added once into the 64-bit
                        // totals that gather the whole cell.
                        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                        for (const std::uint8_t *p = pixel; p < last; p += 4) {
                            s0 += p[0];
                            s1 += p[1];
                            s2 += p[2];
                            s3 += p[3];
                        }
                        sum[0] += s0;
                        sum[1] += s1;
                        sum[2] += s2;
                        sum[3] += s3;
                        if (shifted) {
                            std::uint64_t *square = squares.data() + 4 * c;
                            for (const std::uint8_t *p = pixel; p < last; p += 4)
                                for (int k = 0; k < 3; ++k)
                                    square[k] += std::uint32_t(p[k]) * p[k];
                        }
                    }
                }
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const std::uint64_t n = std::uint64_t(columns[c].end - columns[c].first) * (band.end - band.first);
                    // The shift depends only on the stream and the cell's grid place, so a cell
                    // gets the same value however rows are split over threads or the area is
                    // clipped.
                    const double shift
                        = shifted ? noise.noise->normal(noise.stream, columns[c].cell, band.cell) * noise.contrast : 0;
                    colours[c] = cellColour(sums.data() + 4 * c, shifted ? squares.data() + 4 * c : nullptr, n, shift);
                }
                // Writing starts only after every row of the band has been read, since filling
                // overwrites the pixels the sums came from.
                for (int y = band.first; y < band.end; ++y) {
                    auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
                    for (std::size_t c = 0; c < columns.size(); ++c)
                        std::fill(line + columns[c].first, line + columns[c].end, colours[c]);
                    // Grain goes by picture coordinates across the whole area width, after the
                    // cell fill, so it lies on top.
                    if (noise.grain)
                        noise.grain->apply(line + area.x(), area.x(), y, area.width());
                }
            }
        });
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace framelark::Pixellate
