#pragma once

#include "core/Geometry.h"
#include "editor/model/InsetColorContext.h"

#include <QImage>
#include <QList>

#include <map>

namespace framelark {

// One pixel read around the content: premultiplied components 0...1 and a
// weight that favours neutral colours (1 for grey, 0.5 for fully saturated).
struct PixelSample {
    double r = 0;
    double g = 0;
    double b = 0;
    double weight = 0;

    bool operator==(const PixelSample &) const = default;
};

// Samples grouped into coarse colour bins (15 levels per channel).
struct ColorHistogram {
    struct BinEntry {
        double weight = 0;
        QList<PixelSample> samples;

        bool operator==(const BinEntry &) const = default;
    };
    std::map<int, BinEntry> bins;

    bool operator==(const ColorHistogram &) const = default;

    // red level x 256 + green level x 16 + blue level, each level the
    // component times 15, truncated, at most 15.
    static int binKey(double r, double g, double b);
    void add(const PixelSample &sample);
};

// Finds the colour that dominates a band around a rectangle of a picture,
// for the inset band's automatic colour. It keeps nothing: a value that any
// thread may make and use.
class HistogramColorAnalyzer
{
public:
    // The dominant colour of the band up to 16 pixels wide around `rect`
    // (pixel coordinates, origin at the top-left), its luminance and how far
    // the band's colours spread around it. White with luminance 1 and no
    // spread when nothing opaque lies there.
    InsetColorContext analyze(const QImage &image, const Rect &rect) const;

    // Every fourth pixel of the band in both directions, skipping pixels
    // inside `rect` and pixels under half opacity.
    QList<PixelSample> sampleRing(const QImage &image, const Rect &rect) const;

    static constexpr int defaultPadding = 16;
    static constexpr int sampleStep = 4;
    static constexpr double alphaThreshold = 0.5;
};

} // namespace framelark
