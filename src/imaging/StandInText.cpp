#include "imaging/StandInText.h"

#include "imaging/ImageMemory.h"
#include "imaging/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace framelark {

namespace {

using Colour = StandInText::Colour;

// Ink differs from the background by at least this in some byte.
constexpr int inkDistance = 64;

// The ink a page without any in its ring gets: this share of the way from
// the background to black (light pages) or to white (dark ones).
constexpr float fallbackContrast = 0.85f;

// Places that never meet: the text's draws and the cells' factors.
enum Tag : std::uint64_t { lineTag = 1, glyphTag = 2, wordTag = 3, cellTag = 4 };

// How far a pixel lies from a colour: the most any byte differs.
int distance(const std::uint8_t *pixel, const std::array<int, 4> &colour)
{
    int most = 0;
    for (std::size_t k = 0; k < 4; ++k)
        most = std::max(most, std::abs(int(pixel[k]) - colour[k]));
    return most;
}

std::array<int, 4> rounded(const Colour &colour)
{
    std::array<int, 4> bytes;
    for (std::size_t k = 0; k < 4; ++k)
        bytes[k] = int(colour[k] + 0.5f);
    return bytes;
}

Colour mixed(const Colour &from, const Colour &to, double share)
{
    Colour c;
    for (std::size_t k = 0; k < 4; ++k)
        c[k] = float(from[k] + (to[k] - from[k]) * share);
    return c;
}

std::uint32_t packed(const Colour &c)
{
    std::uint8_t bytes[4];
    const float alpha = std::clamp(c[3], 0.0f, 255.0f);
    for (std::size_t k = 0; k < 4; ++k)
        bytes[k] = std::uint8_t(std::clamp(c[k], 0.0f, k == 3 ? 255.0f : alpha) + 0.5f);
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

// A light page gets dark ink, a dark one light ink.
Colour fallbackInk(const Colour &background)
{
    const float alpha = background[3];
    if (alpha <= 0)
        return {48, 48, 48, 255};
    // Bytes 0, 1, 2 are blue, green and red on a little-endian machine.
    const float luminance = (0.114f * background[0] + 0.587f * background[1] + 0.299f * background[2]) / alpha;
    Colour ink = background;
    for (std::size_t k = 0; k < 3; ++k)
        ink[k] = luminance >= 0.5f ? background[k] * (1 - fallbackContrast)
                                   : background[k] + (alpha - background[k]) * fallbackContrast;
    return ink;
}

// Fills the places of `side` where `seen` is false from the nearest places
// seen, or with `fill` when none was; then smooths it with a running mean
// over about `smoothing` places, twice.
void complete(std::vector<Colour> &side, const std::vector<bool> &seen, const Colour &fill, double smoothing)
{
    const int n = int(side.size());
    int last = -1;
    for (int i = 0; i < n; ++i) {
        if (!seen[std::size_t(i)])
            continue;
        if (last < 0) {
            for (int j = 0; j < i; ++j)
                side[std::size_t(j)] = side[std::size_t(i)];
        } else {
            for (int j = last + 1; j < i; ++j)
                side[std::size_t(j)] = mixed(side[std::size_t(last)], side[std::size_t(i)], double(j - last) / (i - last));
        }
        last = i;
    }
    if (last < 0) {
        std::fill(side.begin(), side.end(), fill);
        return;
    }
    for (int j = last + 1; j < n; ++j)
        side[std::size_t(j)] = side[std::size_t(last)];
    const int radius = std::clamp(int(smoothing / 2), 0, n);
    if (radius == 0)
        return;
    std::vector<Colour> sums(std::size_t(n) + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i)
            for (std::size_t k = 0; k < 4; ++k)
                sums[std::size_t(i) + 1][k] = sums[std::size_t(i)][k] + side[std::size_t(i)][k];
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - radius);
            const int b = std::min(n, i + radius + 1);
            for (std::size_t k = 0; k < 4; ++k)
                side[std::size_t(i)][k] = (sums[std::size_t(b)][k] - sums[std::size_t(a)][k]) / float(b - a);
        }
    }
}

float median(std::vector<float> &values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Adds `density` times the overlap of [from, to) with each pixel [i, i + 1)
// of `profile`.
void addSpan(std::vector<double> &profile, double from, double to, double density)
{
    from = std::max(from, 0.0);
    to = std::min(to, double(profile.size()));
    for (int i = int(std::floor(from)); i < to; ++i) {
        const double overlap = std::min(to, i + 1.0) - std::max(from, double(i));
        if (overlap > 0)
            profile[std::size_t(i)] += density * overlap;
    }
}

std::vector<double> runningSums(const std::vector<double> &values)
{
    std::vector<double> sums(values.size() + 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        sums[i + 1] = sums[i] + values[i];
    return sums;
}

// `values` blurred by a Gaussian of `sigma`, nothing beyond their ends.
std::vector<float> blurredProfile(const std::vector<double> &values, double sigma)
{
    const int n = int(values.size());
    std::vector<float> out(values.size());
    if (!(sigma > 0.3)) {
        std::copy(values.begin(), values.end(), out.begin());
        return out;
    }
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    for (int i = -radius; i <= radius; ++i)
        kernel[std::size_t(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    double total = 0;
    for (double k : kernel)
        total += k;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j)
            sum += values[std::size_t(j)] * kernel[std::size_t(j - i + radius)];
        out[std::size_t(i)] = float(sum / total);
    }
    return out;
}

} // namespace

StandInText::Surroundings StandInText::Surroundings::around(
    const QImage &image, QRect area, int width, double smoothing, const QList<QRect> &hidden)
{
    Surroundings s;
    s.m_width = area.width();
    s.m_height = area.height();
    const QRect ring = area.adjusted(-width, -width, width, width) & image.rect();
    const auto shows = [&](int x, int y) {
        if (area.contains(x, y))
            return false;
        return std::none_of(hidden.begin(), hidden.end(), [&](const QRect &r) { return r.contains(x, y); });
    };

    // The most common colour, counted in steps of 16 per byte.
    std::vector<std::uint32_t> counts(65536);
    const auto bucket = [](const std::uint8_t *p) {
        return std::size_t((p[0] >> 4) | ((p[1] >> 4) << 4) | ((p[2] >> 4) << 8) | ((p[3] >> 4) << 12));
    };
    // Calls `each` for every ring pixel that shows.
    const auto visit = [&](auto &&each) {
        for (int y = ring.top(); y <= ring.bottom(); ++y) {
            const std::uint8_t *line = image.constScanLine(y);
            const bool across = y < area.top() || y > area.bottom();
            for (int x = ring.left(); x <= ring.right(); ++x) {
                if (!across && x == area.left())
                    x = area.right() + 1;
                if (x > ring.right() || !shows(x, y))
                    continue;
                each(line + 4 * std::size_t(x));
            }
        }
    };
    int seen = 0;
    visit([&](const std::uint8_t *p) {
        ++counts[bucket(p)];
        ++seen;
    });
    if (seen == 0) {
        s.m_background = {240, 240, 240, 255};
        s.m_ink = fallbackInk(s.m_background);
        s.m_top.assign(std::size_t(area.width()), s.m_background);
        s.m_bottom = s.m_top;
        s.m_left.assign(std::size_t(area.height()), s.m_background);
        s.m_right = s.m_left;
        return s;
    }
    // The average of the ring pixels `wanted` picks (at least one).
    const auto averageOf = [&](auto &&wanted) {
        Colour sum {};
        int count = 0;
        visit([&](const std::uint8_t *p) {
            if (!wanted(p))
                return;
            for (std::size_t k = 0; k < 4; ++k)
                sum[k] += p[k];
            ++count;
        });
        for (std::size_t k = 0; k < 4; ++k)
            sum[k] /= float(std::max(count, 1));
        return sum;
    };
    const std::size_t common = std::size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
    s.m_background = averageOf([&](const std::uint8_t *p) { return bucket(p) == common; });

    // The ink: the colour of the text around the area, from the ring's
    // pixels far from the background that belong to thin strokes (a field,
    // a banner or a button is no text, however many of its pixels the ring
    // holds) and, among those, to the commonest colour of stroke: the
    // letters of the lines around rather than a spelling checker's wave
    // under some of them or a coloured mark beside the area. The farthest
    // quarter of that colour's pixels gives it, where there are enough to
    // be text rather than a speck.
    const std::array<int, 4> background = rounded(s.m_background);
    const auto inkAt = [&](int x, int y) {
        return image.rect().contains(x, y) && shows(x, y)
            && distance(image.constScanLine(y) + 4 * std::size_t(x), background) >= inkDistance / 2;
    };
    // How many pixels of ink run on from (x, y) by (dx, dy), up to `most`.
    const auto run = [&](int x, int y, int dx, int dy, int most) {
        int n = 0;
        while (n < most && inkAt(x + dx * (n + 1), y + dy * (n + 1)))
            ++n;
        return n;
    };
    // A stroke is this many pixels wide at most one way or the other.
    constexpr int strokeWidth = 6;
    const auto inStroke = [&](int x, int y) {
        const int across = run(x, y, -1, 0, strokeWidth) + run(x, y, 1, 0, strokeWidth) + 1;
        if (across <= strokeWidth)
            return true;
        return run(x, y, 0, -1, strokeWidth) + run(x, y, 0, 1, strokeWidth) + 1 <= strokeWidth;
    };
    // The colour of a stroke is the way it lies from the background, the
    // same for its solid middle and its smoothed edges: each of the three
    // colour bytes' share of the difference, in five steps.
    const auto hueOf = [&](const std::uint8_t *p) {
        int d[3];
        double length = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            d[k] = int(p[k]) - background[k];
            length += double(d[k]) * d[k];
        }
        length = std::max(std::sqrt(length), 1.0);
        int hue = 0;
        for (std::size_t k = 0; k < 3; ++k)
            hue = hue * 5 + int(std::lround(2 * d[k] / length)) + 2;
        return hue;
    };
    struct Stroke {
        const std::uint8_t *pixel;
        int distance;
        int hue;
    };
    std::vector<Stroke> strokes;
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        const std::uint8_t *line = image.constScanLine(y);
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!shows(x, y))
                continue;
            const std::uint8_t *p = line + 4 * std::size_t(x);
            const int d = distance(p, background);
            if (d >= inkDistance && inStroke(x, y))
                strokes.push_back({p, d, hueOf(p)});
        }
    }
    std::array<int, 125> hues {};
    for (const Stroke &stroke : strokes)
        ++hues[std::size_t(stroke.hue)];
    const int commonHue = int(std::max_element(hues.begin(), hues.end()) - hues.begin());
    std::vector<int> inkDistances;
    for (const Stroke &stroke : strokes)
        if (stroke.hue == commonHue)
            inkDistances.push_back(stroke.distance);
    if (inkDistances.size() >= std::max<std::size_t>(4, std::size_t(seen) / 200)) {
        std::vector<int> sorted = inkDistances;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 3 / 4, sorted.end());
        const int least = sorted[sorted.size() * 3 / 4];
        Colour sum {};
        int count = 0;
        for (const Stroke &stroke : strokes) {
            if (stroke.hue != commonHue || stroke.distance < least)
                continue;
            for (std::size_t k = 0; k < 4; ++k)
                sum[k] += stroke.pixel[k];
            ++count;
        }
        for (std::size_t k = 0; k < 4; ++k)
            s.m_ink[k] = sum[k] / float(count);
    } else {
        s.m_ink = fallbackInk(s.m_background);
    }

    // The sides: the ring's pixels beside each column and row, by their
    // median, then by the median along the side, which leaves out the ink
    // of text around and keeps what the page itself does (a gradient, a
    // band of another colour). Since the sides are smoothed over
    // `smoothing` pixels anyway, every few columns or rows are enough, the
    // ones between drawn in straight lines.
    const int stride = std::max(1, int(smoothing / 4));
    // A few pixels either way is enough to step over a glyph's stem.
    const int window = std::max(1, 6 / stride);
    const auto side = [&](int count, auto &&pixelsAt) {
        std::vector<Colour> colours(static_cast<std::size_t>(count));
        std::vector<bool> found(static_cast<std::size_t>(count));
        std::vector<int> places;
        for (int i = 0; i < count; i += stride)
            places.push_back(i);
        if (places.back() != count - 1)
            places.push_back(count - 1);
        std::array<std::vector<float>, 4> values;
        for (int i : places) {
            for (auto &v : values)
                v.clear();
            pixelsAt(i, [&](const std::uint8_t *p) {
                for (std::size_t k = 0; k < 4; ++k)
                    values[k].push_back(p[k]);
            });
            if (values[0].empty())
                continue;
            for (std::size_t k = 0; k < 4; ++k)
                colours[std::size_t(i)][k] = median(values[k]);
            found[std::size_t(i)] = true;
        }
        const std::vector<Colour> seen = colours;
        const int n = int(places.size());
        for (int a = 0; a < n; ++a) {
            if (!found[std::size_t(places[std::size_t(a)])])
                continue;
            for (auto &v : values)
                v.clear();
            for (int b = std::max(0, a - window); b <= std::min(n - 1, a + window); ++b) {
                const std::size_t j = std::size_t(places[std::size_t(b)]);
                if (!found[j])
                    continue;
                for (std::size_t k = 0; k < 4; ++k)
                    values[k].push_back(seen[j][k]);
            }
            for (std::size_t k = 0; k < 4; ++k)
                colours[std::size_t(places[std::size_t(a)])][k] = median(values[k]);
        }
        complete(colours, found, s.m_background, smoothing);
        return colours;
    };
    const auto column = [&](int top, int bottom) {
        return [&, top, bottom](int i, auto &&take) {
            const int x = area.left() + i;
            for (int y = std::max(top, ring.top()); y <= std::min(bottom, ring.bottom()); ++y)
                if (shows(x, y))
                    take(image.constScanLine(y) + 4 * std::size_t(x));
        };
    };
    const auto row = [&](int left, int right) {
        return [&, left, right](int i, auto &&take) {
            const int y = area.top() + i;
            const std::uint8_t *line = image.constScanLine(y);
            for (int x = std::max(left, ring.left()); x <= std::min(right, ring.right()); ++x)
                if (shows(x, y))
                    take(line + 4 * std::size_t(x));
        };
    };
    s.m_top = side(area.width(), column(area.top() - width, area.top() - 1));
    s.m_bottom = side(area.width(), column(area.bottom() + 1, area.bottom() + width));
    s.m_left = side(area.height(), row(area.left() - width, area.left() - 1));
    s.m_right = side(area.height(), row(area.right() + 1, area.right() + width));
    return s;
}

StandInText::Colour StandInText::Surroundings::pageAt(double x, double y) const
{
    if (m_width <= 0 || m_height <= 0)
        return m_background;
    const int i = std::clamp(int(x), 0, m_width - 1);
    const int j = std::clamp(int(y), 0, m_height - 1);
    const double u = std::clamp(x / m_width, 0.0, 1.0);
    const double v = std::clamp(y / m_height, 0.0, 1.0);
    const auto corner = [](const Colour &a, const Colour &b) { return mixed(a, b, 0.5); };
    const Colour topLeft = corner(m_top.front(), m_left.front());
    const Colour topRight = corner(m_top.back(), m_right.front());
    const Colour bottomLeft = corner(m_bottom.front(), m_left.back());
    const Colour bottomRight = corner(m_bottom.back(), m_right.back());
    Colour c;
    for (std::size_t k = 0; k < 4; ++k) {
        // A Coons patch: the sides blended across, less what the corners
        // count twice.
        const double across = (1 - v) * m_top[std::size_t(i)][k] + v * m_bottom[std::size_t(i)][k]
            + (1 - u) * m_left[std::size_t(j)][k] + u * m_right[std::size_t(j)][k];
        const double corners = (1 - u) * (1 - v) * topLeft[k] + u * (1 - v) * topRight[k]
            + (1 - u) * v * bottomLeft[k] + u * v * bottomRight[k];
        c[k] = float(across - corners);
    }
    return c;
}

void StandInText::Surroundings::pageRow(int y, Colour *row) const
{
    if (m_width <= 0 || m_height <= 0)
        return;
    // The patch of pageAt() along one row: the top and bottom blended by the
    // row's height, and a straight line from the left side to the right
    // side less the corners' share.
    const int j = std::clamp(y, 0, m_height - 1);
    const float v = std::clamp((y + 0.5f) / float(m_height), 0.0f, 1.0f);
    Colour left;
    Colour right;
    for (std::size_t k = 0; k < 4; ++k) {
        const float topLeft = (m_top.front()[k] + m_left.front()[k]) / 2;
        const float topRight = (m_top.back()[k] + m_right.front()[k]) / 2;
        const float bottomLeft = (m_bottom.front()[k] + m_left.back()[k]) / 2;
        const float bottomRight = (m_bottom.back()[k] + m_right.back()[k]) / 2;
        left[k] = m_left[std::size_t(j)][k] - ((1 - v) * topLeft + v * bottomLeft);
        right[k] = m_right[std::size_t(j)][k] - ((1 - v) * topRight + v * bottomRight);
    }
    for (int i = 0; i < m_width; ++i) {
        const float u = (i + 0.5f) / float(m_width);
        for (std::size_t k = 0; k < 4; ++k)
            row[i][k] = (1 - v) * m_top[std::size_t(i)][k] + v * m_bottom[std::size_t(i)][k] + (1 - u) * left[k]
                + u * right[k];
    }
}

StandInText::StandInText(QSize size, double unit, const RedactionNoise &random, std::uint64_t stream)
    : m_size(size)
{
    const double width = size.width();
    const double height = size.height();
    if (width <= 0 || height <= 0)
        return;
    const auto uniform = [&](Tag tag, std::int64_t i, std::int64_t j, double from, double to) {
        const std::uint64_t bits = random.bits(stream, std::int64_t((std::uint64_t(tag) << 56) ^ std::uint64_t(i)), j);
        return from + (to - from) * double(bits >> 11) * 0x1.0p-53;
    };
    // About three units a line: finer lines would blur into one grey.
    const int count = std::max(1, int(std::lround(height / (3 * std::max(unit, 1.0)))));
    const double pitch = height / count;
    m_lines.resize(std::size_t(count));
    for (int l = 0; l < count; ++l) {
        Line &line = m_lines[std::size_t(l)];
        line.columns.assign(std::size_t(size.width()), 0);
        line.rows.assign(std::size_t(size.height()), 0);
        // The line's height from the tops of its capitals to the bottoms of
        // its descenders, somewhere in its share of the area.
        const double em = pitch * uniform(lineTag, l, 0, 0.75, 0.95);
        const double top = l * pitch + uniform(lineTag, l, 1, 0, pitch - em);
        // Ascenders, the body of the lower-case letters, descenders.
        addSpan(line.rows, top, top + 0.25 * em, 0.35);
        addSpan(line.rows, top + 0.25 * em, top + 0.76 * em, 0.75);
        addSpan(line.rows, top + 0.76 * em, top + em, 0.18);

        const double start = uniform(lineTag, l, 2, 0, std::min(0.12 * width, 1.5 * em));
        double end = width - uniform(lineTag, l, 3, 0, std::min(0.12 * width, 2 * em));
        if (count > 1 && l == count - 1)
            end = start + (end - start) * uniform(lineTag, l, 4, 0.3, 1);
        double x = start;
        for (std::int64_t word = 0, glyph = 0; x < end; ++word) {
            const int letters = 2 + int(uniform(wordTag, l, word, 0, 7));
            for (int i = 0; i < letters && x < end; ++i, ++glyph) {
                const double advance = em * uniform(glyphTag, l, 2 * glyph, 0.42, 0.68);
                const double density = uniform(glyphTag, l, 2 * glyph + 1, 0.4, 0.7);
                addSpan(line.columns, x + 0.08 * advance, std::min(x + 0.88 * advance, end), density);
                x += advance;
            }
            x += em * uniform(wordTag, l, word + (std::int64_t(1) << 40), 0.28, 0.38);
        }
        line.columnSums = runningSums(line.columns);
        line.rowSums = runningSums(line.rows);
    }
}

double StandInText::inkIn(int left, int right, int top, int bottom) const
{
    left = std::clamp(left, 0, m_size.width());
    right = std::clamp(right, left, m_size.width());
    top = std::clamp(top, 0, m_size.height());
    bottom = std::clamp(bottom, top, m_size.height());
    if (right == left || bottom == top)
        return 0;
    double ink = 0;
    for (const Line &line : m_lines) {
        const double across = line.columnSums[std::size_t(right)] - line.columnSums[std::size_t(left)];
        const double down = line.rowSums[std::size_t(bottom)] - line.rowSums[std::size_t(top)];
        ink += across * down;
    }
    return std::clamp(ink / (double(right - left) * (bottom - top)), 0.0, 1.0);
}

StandInText::Blurred StandInText::blurred(double sigma) const
{
    Blurred b;
    b.m_across.resize(m_lines.size());
    b.m_down.resize(m_lines.size());
    parallelRows(int(m_lines.size()), 1, [&](int begin, int end) {
        for (int l = begin; l < end; ++l) {
            b.m_across[std::size_t(l)] = blurredProfile(m_lines[std::size_t(l)].columns, sigma);
            b.m_down[std::size_t(l)] = blurredProfile(m_lines[std::size_t(l)].rows, sigma);
        }
    });
    return b;
}

void StandInText::Blurred::inkRow(int y, float *row) const
{
    const std::size_t width = m_across.empty() ? 0 : m_across.front().size();
    std::fill(row, row + width, 0.0f);
    for (std::size_t l = 0; l < m_across.size(); ++l) {
        const float down = m_down[l][std::size_t(y)];
        // A line far above or below leaves nothing here.
        if (down < 1e-4f)
            continue;
        const float *across = m_across[l].data();
        for (std::size_t x = 0; x < width; ++x)
            row[x] += across[x] * down;
    }
}

namespace StandIn {

namespace {

// A run of pixels [first, end) along one axis that falls into one cell, and
// that cell's place in the grid.
struct Span {
    int first = 0;
    int end = 0;
    std::int64_t cell = 0;
};

std::vector<Span> spansAlong(int start, int count, double origin, double cellSize)
{
    std::vector<Span> spans;
    double currentCell = std::nan("");
    for (int i = 0; i < count; ++i) {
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

bool usable(QImage &image, QRect &area)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    area &= image.rect();
    return area.isEmpty() || ownPixels(image);
}

// How far a cell's share of ink strays from the text's, as the strokes of
// real letters make it stray: a factor of about e^(+-0.25).
constexpr double cellSpread = 0.25;

} // namespace

bool pixellate(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const StandInText::Surroundings &page,
    const RedactionNoise &random, std::uint64_t stream, const NoiseOverlay *grain)
{
    if (!std::isfinite(cellSize) || !(cellSize > 0) || !std::isfinite(gridOrigin.x()) || !std::isfinite(gridOrigin.y()))
        return false;
    if (!usable(image, area))
        return false;
    if (area.isEmpty())
        return true;
    try {
        const StandInText text(area.size(), cellSize, random, stream);
        const Colour &ink = page.ink();
        const std::vector<Span> columns = spansAlong(area.x(), area.width(), gridOrigin.x(), cellSize);
        const std::vector<Span> rows = spansAlong(area.y(), area.height(), gridOrigin.y(), cellSize);
        const int cellRowsPerPiece = std::max(1, int(32 / cellSize));
        parallelRows(int(rows.size()), cellRowsPerPiece, [&](int begin, int end) {
            std::vector<std::uint32_t> colours(columns.size());
            for (int r = begin; r < end; ++r) {
                const Span band = rows[std::size_t(r)];
                const int top = band.first - area.y();
                const int bottom = band.end - area.y();
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const int left = columns[c].first - area.x();
                    const int right = columns[c].end - area.x();
                    const double factor = std::exp(cellSpread
                        * random.normal(stream, std::int64_t((std::uint64_t(cellTag) << 56) ^ std::uint64_t(columns[c].cell)),
                            band.cell));
                    const double share = std::clamp(text.inkIn(left, right, top, bottom) * factor, 0.0, 0.92);
                    colours[c] = packed(mixed(page.pageAt((left + right) / 2.0, (top + bottom) / 2.0), ink, share));
                }
                for (int y = band.first; y < band.end; ++y) {
                    auto *line = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
                    for (std::size_t c = 0; c < columns.size(); ++c)
                        std::fill(line + columns[c].first, line + columns[c].end, colours[c]);
                    if (grain)
                        grain->apply(line + area.x(), area.x(), y, area.width());
                }
            }
        });
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool blur(QImage &image, QRect area, double sigma, const StandInText::Surroundings &page, const RedactionNoise &random,
    std::uint64_t stream, const NoiseOverlay *grain)
{
    if (!std::isfinite(sigma) || !(sigma > 0))
        return false;
    if (!usable(image, area))
        return false;
    if (area.isEmpty())
        return true;
    try {
        const StandInText::Blurred text = StandInText(area.size(), sigma, random, stream).blurred(sigma);
        const Colour &ink = page.ink();
        parallelRows(area.height(), 16, [&](int begin, int end) {
            std::vector<Colour> pageRow(std::size_t(area.width()));
            std::vector<float> share(std::size_t(area.width()));
            for (int j = begin; j < end; ++j) {
                page.pageRow(j, pageRow.data());
                text.inkRow(j, share.data());
                const int y = area.y() + j;
                auto *bytes = image.scanLine(y) + 4 * std::size_t(area.x());
                for (int i = 0; i < area.width(); ++i) {
                    const float t = std::min(share[std::size_t(i)], 0.92f);
                    const Colour &under = pageRow[std::size_t(i)];
                    const float alpha = std::clamp(under[3] + t * (ink[3] - under[3]), 0.0f, 255.0f);
                    for (std::size_t k = 0; k < 4; ++k) {
                        const float c = std::clamp(under[k] + t * (ink[k] - under[k]), 0.0f, k == 3 ? 255.0f : alpha);
                        bytes[4 * i + int(k)] = std::uint8_t(c + 0.5f);
                    }
                }
                if (grain)
                    grain->apply(reinterpret_cast<std::uint32_t *>(bytes), area.x(), y, area.width());
            }
        });
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

} // namespace StandIn

} // namespace framelark
