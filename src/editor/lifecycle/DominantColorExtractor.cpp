/*
 * Gives the inset band's colour context for a picture and a rectangle, and runs the histogram
 * analysis only when the cache has no entry for that pair. The key combines the picture's cache
 * key with the rectangle truncated to whole pixels, so rectangles that differ only by a fraction
 * of a pixel share one entry.
 */
#include "editor/lifecycle/DominantColorExtractor.h"

#include "editor/lifecycle/HistogramColorAnalyzer.h"
#include "editor/lifecycle/LifecycleLogging.h"
#include "editor/model/BackgroundType.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// A coordinate truncated to whole pixels, pinned to a range that any key can
// hold (a number that is not one counts as 0).
qint64 wholePixels(double value)
{
    // NaN has to be caught here: std::clamp passes NaN through, and converting NaN to an integer
    // is undefined.
    if (std::isnan(value))
        return 0;
    // Clamping first keeps the conversion in range, which truncates toward zero: 12.7 becomes 12,
    // and -3.9 becomes -3.
    return qint64(std::clamp(value, -1e15, 1e15));
}

} // namespace

DominantColorExtractor::DominantColorExtractor()
    : m_cache(cacheCapacity)
{ }

InsetColorContext DominantColorExtractor::extractInsetColorContext(
    const QImage &image, const std::optional<Rect> &contentRect)
{
    const Rect rect = contentRect.value_or(Rect {0, 0, double(image.width()), double(image.height())});
    const Key key {
        image.cacheKey(), wholePixels(rect.x), wholePixels(rect.y), wholePixels(rect.width), wholePixels(rect.height)};
    // The hash only labels the log lines; a cache lookup still compares whole keys.
    const long printedKey = long(qHash(key, 0));

    if (const InsetColorContext *cached = m_cache.object(key)) {
        qCDebug(lcColorExtractor, "🎨 [Inset] Cache HIT - key: %ld", printedKey);
        return *cached;
    }
    qCDebug(lcColorExtractor, "🎨 [Inset] Cache MISS - key: %ld", printedKey);
    QElapsedTimer timer;
    timer.start();
    const InsetColorContext context = HistogramColorAnalyzer().analyze(image, rect);
    m_cache.insert(key, new InsetColorContext(context));
    qCDebug(lcColorExtractor, "🎨 [Inset] Cache STORED - key: %ld, cacheSize: %ld", printedKey, long(m_cache.count()));
    qCDebug(lcColorExtractor, "🎨 [Inset] Context extraction: %.*fms, bg: %s", 2, timer.nsecsElapsed() / 1e6,
        qUtf8Printable(name(backgroundTypeForLuminance(context.luminance))));
    return context;
}

} // namespace framelark
