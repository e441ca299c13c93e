/*
 * Estimates the background colour around a rectangle of a picture. sampleRing reads every fourth
 * pixel in a 16-pixel band around the rectangle, weighting neutral colours higher. analyze files
 * those samples into a ColorHistogram keyed by quantised colour and takes the heaviest bin's
 * weighted mean as the colour. It then reports that colour's luminance and the samples' mean
 * distance from it. If no sample survives, or the weighted means carry no weight, it falls back to
 * white.
 */
#include "editor/lifecycle/HistogramColorAnalyzer.h"

#include "editor/lifecycle/LifecycleLogging.h"
#include "editor/lifecycle/PremultipliedPixels.h"
#include "editor/model/BackgroundType.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

struct Weighted {
    Color color;
    bool valid = false;
};

// The weighted mean colour of the samples; none when they weigh nothing.
Weighted weightedMean(const QList<PixelSample> &samples)
{
    // Example: samples (1,0,0) weight 0.5 and (0,0,1) weight 1 give (0.333, 0, 0.667).
    double r = 0, g = 0, b = 0, total = 0;
    for (const PixelSample &s : samples) {
        r += s.weight * s.r;
        g += s.weight * s.g;
        b += s.weight * s.b;
        total += s.weight;
    }
    // Written as !(total > 0) so that a zero total and a NaN total both give an invalid result.
    if (!(total > 0))
        return {};
    return {Color::rgb(r / total, g / total, b / total), true};
}

// Mean weighted distance of the samples from the colour, scaled into about
// 0...1 by 1.73 (close to the largest distance, the square root of 3).
double colorVariance(const QList<PixelSample> &samples, const Color &color)
{
    double sum = 0, total = 0;
    for (const PixelSample &s : samples) {
        const double dr = s.r - color.red;
        const double dg = s.g - color.green;
        const double db = s.b - color.blue;
        sum += s.weight * std::sqrt(dr * dr + dg * dg + db * db);
        total += s.weight;
    }
    if (!(total > 0))
        return 0;
    // A black sample against white is √3 ≈ 1.732 apart, giving about 1.001, so values can slightly
    // exceed 1.
    return sum / total / 1.73;
}

} // namespace

int ColorHistogram::binKey(double r, double g, double b)
{
    // Only a component of 1 or more reaches level 15; 0.99 gives int(14.85) = 14. Clamping also
    // keeps out-of-range input within 0…15.
    const auto level = [](double v) { return std::clamp(int(v * 15), 0, 15); };
    // Example: (1, 0.5, 0) gives 15×256 + 7×16 + 0 = 3952; keys run from 0 to 4095.
    return level(r) * 256 + level(g) * 16 + level(b);
}

void ColorHistogram::add(const PixelSample &sample)
{
    // operator[] creates an empty bin the first time a key is seen.
    BinEntry &bin = bins[binKey(sample.r, sample.g, sample.b)];
    bin.weight += sample.weight;
    bin.samples.append(sample);
}

QList<PixelSample> HistogramColorAnalyzer::sampleRing(const QImage &image, const Rect &rect) const
{
    const PremultipliedPixels pixels(image);
    if (pixels.isNull())
        return {};
    const int width = pixels.width();
    const int height = pixels.height();
    // The rectangle grown by defaultPadding on every side, then clipped to the picture, so the
    // ring may be narrower at the edges.
    const QRectF ring = QRectF(rect.x - defaultPadding, rect.y - defaultPadding, rect.width + 2 * defaultPadding,
        rect.height + 2 * defaultPadding)
                            .intersected(QRectF(0, 0, width, height));
    if (ring.isEmpty())
        return {};

    QList<PixelSample> samples;
    // The estimate counts the ring's whole area, interior included, so it overshoots; the +1 keeps
    // it above zero.
    samples.reserve(qsizetype(ring.width() * ring.height() / (sampleStep * sampleStep)) + 1);
    for (int y = int(ring.top()); y < ring.bottom(); y += sampleStep) {
        for (int x = int(ring.left()); x < ring.right(); x += sampleStep) {
            const bool inside = rect.minX() <= x && x < rect.maxX() && rect.minY() <= y && y < rect.maxY();
            // The bounds test guards the reads, since truncated fractional ring edges could
            // otherwise fall outside the picture.
            if (inside || x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const auto p = pixels.at(x, y);
            // Alpha 127 gives 0.498 and is skipped; alpha 128 gives 0.502 and is kept.
            if (p.a / 255.0 < alphaThreshold)
                continue;
            // Components are premultiplied, so a half-opaque pixel reads about half as bright as
            // its stored colour.
            const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
            const double hi = std::max({r, g, b});
            const double lo = std::min({r, g, b});
            const double saturation = hi > 0 ? (hi - lo) / hi : 0;
            // Weight 1 − 0.5 × saturation: pure red (1,0,0) has saturation 1 and weighs 0.5, grey
            // weighs 1.
            samples.append({r, g, b, 1 - 0.5 * saturation});
        }
    }
    qCDebug(lcColorAnalyzer, "🎨 [Inset] Sampling DONE - samples: %ld, ring: %ldx%ld", long(samples.size()),
        long(ring.width()), long(ring.height()));
    return samples;
}

InsetColorContext HistogramColorAnalyzer::analyze(const QImage &image, const Rect &rect) const
{
    QElapsedTimer timer;
    timer.start();
    qCDebug(lcColorAnalyzer, "🎨 [Inset] Extraction START - rect: %s, image: %ldx%ld",
        qUtf8Printable(shortDescription(rect)), long(image.width()), long(image.height()));

    const QList<PixelSample> samples = sampleRing(image, rect);
    if (samples.isEmpty()) {
        qCCritical(lcColorAnalyzer, "No samples collected, returning fallback");
        // Colour white, luminance 1, variance 0.
        return {Color::white(), 1.0, 0.0};
    }

    ColorHistogram histogram;
    for (const PixelSample &sample : samples)
        histogram.add(sample);

    // Bins are visited by key; of equal weights the lowest key wins.
    const ColorHistogram::BinEntry *dominant = nullptr;
    int dominantKey = 0;
    for (const auto &[key, bin] : histogram.bins) {
        // Strict > keeps the first of equal weights, and std::map yields keys in ascending order.
        if (!dominant || bin.weight > dominant->weight) {
            dominant = &bin;
            dominantKey = key;
        }
    }

    Color color;
    const Weighted fromBin = dominant ? weightedMean(dominant->samples) : Weighted {};
    if (fromBin.valid) {
        color = fromBin.color;
        qCDebug(lcColorAnalyzer, "🎨 [Inset] Dominant bin: %ld → color: %s", long(dominantKey),
            qUtf8Printable(color.hexString()));
    } else {
        const Weighted mean = weightedMean(samples);
        color = mean.valid ? mean.color : Color::white();
        qCCritical(
            lcColorAnalyzer, "🎨 [Inset] No dominant bin, using mean color: %s", qUtf8Printable(color.hexString()));
    }

    // The spread is measured over all samples, not just the dominant bin's. The 0.15 threshold
    // below only affects the log line.
    const double variance = colorVariance(samples, color);
    const double luminance = InsetColorContext::luminanceOf(color);
    qCDebug(lcColorAnalyzer, "🎨 [Inset] Context: bgType=%s, luminance=%s, variance=%s, complex=%s",
        qUtf8Printable(name(backgroundTypeForLuminance(luminance))),
        qUtf8Printable(QString::asprintf("%.2f", luminance)), qUtf8Printable(QString::asprintf("%.3f", variance)),
        variance > 0.15 ? "true" : "false");
    qCDebug(lcColorAnalyzer, "🎨 [Inset] Extraction DONE: %.*fms, samples: %ld", 2, timer.nsecsElapsed() / 1e6,
        long(samples.size()));
    return {color, luminance, variance};
}

} // namespace framelark
