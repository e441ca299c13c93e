#include "editor/lifecycle/ContentBoundsDetector.h"

#include "editor/lifecycle/LifecycleLogging.h"
#include "editor/lifecycle/PremultipliedPixels.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// Results are a few numbers each; this many pictures cover every document a
// user has open and the ones before.
constexpr int cacheCapacity = 64;
// Margin kept on each side of a cropped range.
constexpr int keptMargin = 48;
// A side whose empty margin is at most this is not cropped.
constexpr int uncroppedMargin = 20;
constexpr int smallestSide = 100;

double luminance(int r, int g, int b)
{
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}

class Search
{
public:
    Search(const PremultipliedPixels &pixels, const ContentBoundsParameters &parameters)
        : m_pixels(pixels)
        , m_p(parameters)
    {
        const int w = pixels.width();
        const int h = pixels.height();
        const int offset = std::min(5, std::min(w, h) / 10);
        const PremultipliedPixels::Pixel corners[] = {pixels.at(offset, offset), pixels.at(w - 1 - offset, offset),
            pixels.at(offset, h - 1 - offset), pixels.at(w - 1 - offset, h - 1 - offset)};
        int r = 0, g = 0, b = 0;
        for (const auto &c : corners) {
            r += c.r;
            g += c.g;
            b += c.b;
        }
        m_background = {r / 4, g / 4, b / 4, 255};
    }

    // The first (or, from the far end, the last) line holding content: rows
    // for the top and bottom edges, columns for the left and right ones.
    // Without any, the near edge's index (0 or the line count).
    int scanEdge(bool rows, bool fromFarEnd) const
    {
        const int lineCount = rows ? m_pixels.height() : m_pixels.width();
        const int sampleCount = rows ? m_pixels.width() : m_pixels.height();
        const int step = std::max(sampleCount / 50, 1);

        int coarse = fromFarEnd ? lineCount : 0;
        for (int i = 0; i < lineCount; ++i) {
            const int line = fromFarEnd ? lineCount - 1 - i : i;
            int hits = 0;
            for (int s = 0; s < sampleCount && hits < m_p.coarseHitsRequired; s += step) {
                if (isCoarseContent(pixelAt(rows, line, s)))
                    ++hits;
            }
            if (hits >= m_p.coarseHitsRequired) {
                coarse = line;
                break;
            }
        }

        // The sparse samples can step over thin content: read every pixel of
        // the lines just outside the boundary, from the image edge inward.
        if (fromFarEnd) {
            if (coarse == lineCount)
                return coarse;
            for (int line = std::min(coarse + m_p.refineWindow, lineCount) - 1; line >= coarse; --line) {
                if (lineHasFineContent(rows, line, sampleCount))
                    return line;
            }
        } else {
            for (int line = std::max(coarse - m_p.refineWindow, 0); line < coarse; ++line) {
                if (lineHasFineContent(rows, line, sampleCount))
                    return line;
            }
        }
        return coarse;
    }

private:
    struct At {
        int x;
        int y;
    };

    static At pixelAt(bool rows, int line, int position) { return rows ? At {position, line} : At {line, position}; }

    bool isUsable(const PremultipliedPixels::Pixel &p) const
    {
        if (p.a < m_p.minAlpha)
            return false;
        const int hi = std::max({p.r, p.g, p.b});
        const int lo = std::min({p.r, p.g, p.b});
        const double saturation = hi == 0 ? 0.0 : double(hi - lo) / hi;
        const bool darkNeutral
            = luminance(p.r, p.g, p.b) < m_p.darkLuminanceThreshold && saturation < m_p.darkSaturationThreshold;
        return !darkNeutral;
    }

    double distanceFromBackground(const PremultipliedPixels::Pixel &p) const
    {
        const double dr = p.r - m_background.r;
        const double dg = p.g - m_background.g;
        const double db = p.b - m_background.b;
        return std::sqrt(dr * dr + dg * dg + db * db);
    }

    bool isCoarseContent(At at) const
    {
        const auto p = m_pixels.at(at.x, at.y);
        return isUsable(p) && distanceFromBackground(p) >= m_p.colorDistanceThreshold;
    }

    bool isFineContent(At at) const
    {
        const auto p = m_pixels.at(at.x, at.y);
        if (!isUsable(p))
            return false;
        return distanceFromBackground(p) >= m_p.colorDistanceThreshold
            || localLuminanceVariance(at) > m_p.varianceThreshold;
    }

    bool lineHasFineContent(bool rows, int line, int sampleCount) const
    {
        int hits = 0;
        for (int s = 0; s < sampleCount; ++s) {
            if (isFineContent(pixelAt(rows, line, s)) && ++hits >= m_p.refineHitsRequired)
                return true;
        }
        return false;
    }

    // Population variance of the luminance of the 3 x 3 neighbourhood, as far
    // as it lies inside the picture.
    double localLuminanceVariance(At at) const
    {
        double sum = 0;
        double sumOfSquares = 0;
        int n = 0;
        for (int y = at.y - 1; y <= at.y + 1; ++y) {
            for (int x = at.x - 1; x <= at.x + 1; ++x) {
                if (x < 0 || y < 0 || x >= m_pixels.width() || y >= m_pixels.height())
                    continue;
                const auto p = m_pixels.at(x, y);
                const double l = luminance(p.r, p.g, p.b);
                sum += l;
                sumOfSquares += l * l;
                ++n;
            }
        }
        if (n < 2)
            return 0;
        const double mean = sum / n;
        return std::max(sumOfSquares / n - mean * mean, 0.0);
    }

    const PremultipliedPixels &m_pixels;
    const ContentBoundsParameters &m_p;
    PremultipliedPixels::Pixel m_background;
};

struct Range {
    int origin;
    int length;
};

// The range kept along one axis: the content between `first` and `last`
// with up to 48 pixels around it, or the whole length when neither margin is
// worth cropping.
Range keptRange(int first, int last, int length)
{
    const int nearMargin = first;
    const int farMargin = length - last;
    if (nearMargin <= uncroppedMargin && farMargin <= uncroppedMargin)
        return {0, length};
    int content = last - first;
    if (content <= 0)
        content = 1;
    const int growNear = std::min(first, keptMargin);
    const int growFar = std::min(length - (first + content), keptMargin);
    return {first - growNear, content + growNear + growFar};
}

} // namespace

ContentBoundsDetector::ContentBoundsDetector()
    : m_cache(cacheCapacity)
{ }

std::optional<ContentBoundsResult> ContentBoundsDetector::detectContentBounds(
    const QImage &image, const ContentBoundsParameters &parameters)
{
    const qint64 key = image.cacheKey();
    if (const Entry *cached = m_cache.object(key); cached && cached->parameters == parameters)
        return cached->result;

    QElapsedTimer timer;
    timer.start();
    const PremultipliedPixels pixels(image);
    if (pixels.isNull()) {
        qCCritical(lcContentBounds, "Failed to get pixel data");
        return std::nullopt;
    }
    const int width = pixels.width();
    const int height = pixels.height();
    if (width < smallestSide || height < smallestSide) {
        qCDebug(lcContentBounds, "Image too small for auto-balance: %ldx%ld", long(width), long(height));
        return std::nullopt;
    }

    const Search search(pixels, parameters);
    const int top = search.scanEdge(true, false);
    const int bottom = search.scanEdge(true, true);
    const int left = search.scanEdge(false, false);
    const int right = search.scanEdge(false, true);

    const Range horizontal = keptRange(left, right, width);
    const Range vertical = keptRange(top, bottom, height);
    const ContentBoundsResult result {
        {double(horizontal.origin), double(vertical.origin), double(horizontal.length), double(vertical.length)},
        {double(width), double(height)}};
    m_cache.insert(key, new Entry {parameters, result});

    qCDebug(lcContentBounds, "Content detection took %.*fms - bounds: %ld,%ld %ldx%ld", 2, timer.nsecsElapsed() / 1e6,
        long(horizontal.origin), long(vertical.origin), long(horizontal.length), long(vertical.length));
    return result;
}

} // namespace framelark
