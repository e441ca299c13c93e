#pragma once

#include "core/Geometry.h"

#include <QCache>
#include <QImage>

#include <optional>

namespace framelark {

// Where the content of a screenshot lies, already grown by the margin kept
// around it; pixel coordinates, origin at the top-left.
struct ContentBoundsResult {
    Rect contentRect;
    Size imageSize;

    bool operator==(const ContentBoundsResult &) const = default;
};

// The thresholds of the content search.
struct ContentBoundsParameters {
    int minAlpha = 20; // fainter pixels are never content
    double colorDistanceThreshold = 25.0; // RGB byte distance from the background that makes content
    double darkLuminanceThreshold = 0.12; // darker, nearly grey pixels are never content
    double darkSaturationThreshold = 0.08;
    int coarseHitsRequired = 2; // content samples a line needs in the sparse pass
    int refineHitsRequired = 1; // content pixels a line needs in the full pass
    double varianceThreshold = 0.02; // neighbourhood luminance variance that makes a faint pixel content
    int refineWindow = 50; // lines beyond the sparse boundary that the full pass reads

    bool operator==(const ContentBoundsParameters &) const = default;
};

// Finds the part of a screenshot that holds content, for auto-balance: the
// background colour is estimated from the corners, and each edge is scanned
// inward, first sparsely and then pixel by pixel near the boundary found.
// Results are cached per picture. Main thread only.
class ContentBoundsDetector
{
public:
    ContentBoundsDetector();

    // None when the pixels cannot be read or the picture is smaller than
    // 100 x 100.
    std::optional<ContentBoundsResult> detectContentBounds(
        const QImage &image, const ContentBoundsParameters &parameters = {});

private:
    struct Entry {
        ContentBoundsParameters parameters;
        ContentBoundsResult result;
    };
    // Keyed by the picture's cache key, which no other picture ever gets.
    QCache<qint64, Entry> m_cache;
};

} // namespace framelark
