/*
 * Builds the images and reference values the imaging tests check against: a screenshot-style
 * picture drawn from a fixed pseudo-random sequence, a slow two-pass Gaussian blur of one
 * rectangle computed in doubles, and a count of differing pixels outside a rectangle. A test can
 * compare a fast blur with exactGaussian inside the area and use changedOutside to check that
 * nothing else moved.
 */
#include "ImagingTestSupport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace framelark::test {

QImage screenshotLike(QSize size, QImage::Format format)
{
    // Painting happens in premultiplied ARGB, and the result is converted to the requested format
    // only on return.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 248));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 8), QColor(40, 44, 52));
    painter.fillRect(QRect(0, 0, size.width() / 6, size.height()), QColor(230, 232, 236));
    const QColor accents[] = {QColor(0, 122, 255), QColor(255, 59, 48), QColor(52, 199, 89), QColor(255, 204, 0)};
    // The fixed seed gives the same picture on every run.
    std::uint32_t state = 12345;
    const auto random = [&](int range) {
        // A linear congruential step; unsigned overflow wraps it modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped. The max with 1 avoids a modulo by zero when a range such as
        // width / 4 is 0 on tiny images.
        return int((state >> 8) % std::uint32_t(std::max(range, 1)));
    };
    for (int i = 0; i < 6; ++i)
        painter.fillRect(QRect(random(size.width()), random(size.height()), 20 + random(size.width() / 4),
                             10 + random(size.height() / 6)),
            accents[i % 4]);
    // Lines of "text": short dark strokes one or two pixels wide.
    for (int y = size.height() / 6; y + 12 < size.height(); y += 14) {
        int x = size.width() / 6 + 6;
        while (x < size.width() - 20) {
            const int word = 8 + random(40);
            for (int s = 0; s < word; s += 3 + random(3))
                painter.fillRect(QRect(x + s, y + random(3), 1 + random(2), 6 + random(5)), QColor(30, 30, 30));
            x += word + 6;
        }
    }
    painter.end();
    return image.convertToFormat(format);
}

QImage exactGaussian(const QImage &image, QRect area, QRect source, double sigma)
{
    // Taps reach 4 sigma, e.g. sigma 1.5 gives radius 6 and 13 weights.
    const int radius = int(std::ceil(4 * sigma));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double total = 0;
    for (int k = -radius; k <= radius; ++k)
        total += kernel[std::size_t(k + radius)] = std::exp(-double(k * k) / (2 * sigma * sigma));
    // Weights are normalized to sum to 1, so a flat area keeps its value.
    for (double &w : kernel)
        w /= total;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int channels = 4;
    // Rows first over the area grown vertically by the radius, then columns.
    const int top = area.top() - radius;
    // The radius rows above and below let the column pass read a full kernel for every output row;
    // rows past source repeat its nearest edge row.
    const int rows = area.height() + 2 * radius;
    std::vector<double> across(std::size_t(rows) * area.width() * channels);
    for (int r = 0; r < rows; ++r) {
        const int y = std::clamp(top + r, source.top(), source.bottom());
        const uchar *line = src.constScanLine(y);
        for (int x = 0; x < area.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int sx = std::clamp(area.left() + x + k, source.left(), source.right());
                    // Each of the four bytes is weighted alike, so byte order does not matter.
                    sum += kernel[std::size_t(k + radius)] * line[4 * sx + c];
                }
                across[(std::size_t(r) * area.width() + x) * channels + c] = sum;
            }
    }
    // Pixels outside area keep the converted source values.
    QImage result = src;
    for (int y = 0; y < area.height(); ++y) {
        uchar *out = result.scanLine(area.top() + y);
        for (int x = 0; x < area.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += kernel[std::size_t(k + radius)]
                        * across[(std::size_t(y + radius + k) * area.width() + x) * channels + c];
                // Rounded to the nearest integer, then clamped to the byte range.
                out[4 * (area.left() + x) + c] = uchar(std::clamp(std::lround(sum), 0L, 255L));
            }
    }
    return result;
}

int changedOutside(const QImage &before, const QImage &after, QRect area)
{
    int changed = 0;
    // Every pixel of before is scanned; changes inside area are not counted.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (!area.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                ++changed;
    return changed;
}

} // namespace framelark::test
