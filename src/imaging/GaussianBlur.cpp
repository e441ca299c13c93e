#include "imaging/GaussianBlur.h"

#include "imaging/ImageMemory.h"
#include "imaging/ParallelRows.h"
#include "imaging/VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace framelark::GaussianBlur {

namespace {

// Reduced planes hold each component times 256 (8.8 fixed point), so the
// averaging and blurring keep their fractions until the last step.
using Sample = std::uint16_t;

// Kernel weights add up to this, the largest 16-bit number: each weighted
// sample is the high half of a 16 x 16-bit product, and their sum stays
// within 16 bits, so the blur runs on 16-bit vector lanes.
constexpr std::uint32_t weightTotal = 0xFFFF;

// The high half of a 16 x 16-bit product, which vector units do in one step.
inline std::uint16_t highHalf(std::uint16_t a, std::uint16_t b)
{
    return std::uint16_t((std::uint32_t(a) * b) >> 16);
}

// Below this reduced spread the bilinear enlargement starts to show.
constexpr double smallestReducedSigma = 2.5;

// Rows per piece when work is shared out over the cores.
constexpr int rowsPerPiece = 32;

struct Plane {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Left unset: every sample is written before it is read.
    ScratchBuffer memory;

    Plane(int w, int h, int c)
        : width(w)
        , height(h)
        , channels(c)
        , memory(std::size_t(w) * std::size_t(h) * std::size_t(c) * sizeof(Sample))
    { }
    Sample *row(int y) const
    {
        return static_cast<Sample *>(memory.data()) + std::size_t(y) * std::size_t(width) * std::size_t(channels);
    }
};

int channelsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 4;
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
        return 1;
    default:
        return 0;
    }
}

// The loops over contiguous samples, each built for AVX2 as well.

FRAMELARK_VECTOR_CLONES void addBytes(
    std::uint16_t *__restrict sums, const std::uint8_t *__restrict bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        sums[i] = std::uint16_t(sums[i] + bytes[i]);
}

FRAMELARK_VECTOR_CLONES void weigh(
    Sample *__restrict target, const Sample *__restrict samples, std::uint16_t weight, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        target[i] = highHalf(samples[i], weight);
}

FRAMELARK_VECTOR_CLONES void addWeighedPair(Sample *__restrict target, const Sample *__restrict first,
    const Sample *__restrict second, std::uint16_t weight, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        target[i] = Sample(target[i] + highHalf(first[i], weight) + highHalf(second[i], weight));
}

FRAMELARK_VECTOR_CLONES void narrow(std::uint8_t *__restrict out, const Sample *__restrict samples, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t((samples[i] + 128u) >> 8);
}

// Weights scaled by 256, each below 65536.
FRAMELARK_VECTOR_CLONES void blendNarrow(std::uint8_t *__restrict out, const Sample *__restrict above,
    const Sample *__restrict below, std::uint16_t up, std::uint16_t down, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(std::uint16_t(highHalf(above[i], up) + highHalf(below[i], down) + 128) >> 8);
}

// Integer weights of a sampled Gaussian, centre first, adding up to
// weightTotal over both sides.
std::vector<std::uint16_t> kernelFor(double sigma)
{
    if (!(sigma > 0.01))
        return {std::uint16_t(weightTotal)};
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> exact(std::size_t(radius) + 1);
    double total = 0;
    for (int k = 0; k <= radius; ++k) {
        exact[std::size_t(k)] = std::exp(-double(k * k) / (2 * sigma * sigma));
        total += k == 0 ? exact[0] : 2 * exact[std::size_t(k)];
    }
    std::vector<std::uint16_t> weights(exact.size());
    std::uint32_t sides = 0;
    for (int k = 1; k <= radius; ++k) {
        weights[std::size_t(k)] = std::uint16_t(std::lround(exact[std::size_t(k)] / total * weightTotal));
        sides += 2u * weights[std::size_t(k)];
    }
    weights[0] = std::uint16_t(weightTotal - sides);
    return weights;
}

// Calls `run.template operator()<F>()` with the power of two `factor` as a
// constant, so that the loops over a block unroll.
template<typename Run> void withFactor(int factor, Run &&run)
{
    switch (factor) {
    case 1:
        return run.template operator()<1>();
    case 2:
        return run.template operator()<2>();
    case 4:
        return run.template operator()<4>();
    case 8:
        return run.template operator()<8>();
    case 16:
        return run.template operator()<16>();
    case 32:
        return run.template operator()<32>();
    case 64:
        return run.template operator()<64>();
    case 128:
        return run.template operator()<128>();
    default:
        return run.template operator()<256>();
    }
}

constexpr int log2Of(int power)
{
    int n = 0;
    while ((1 << n) < power)
        ++n;
    return n;
}

// Reduces `region` of the picture (pixels outside `source` read as the
// nearest pixel inside it) into `plane` by averaging blocks of F x F pixels.
// region's origin and size are multiples of F. The rows of a block are first
// added up column by column (a streaming sum over contiguous bytes), the
// columns beyond the source copied from its edge, then the F columns of each
// block added.
template<int C, int F> void reduceBy(const QImage &image, QRect region, QRect source, Plane &plane)
{
    constexpr int shift = 2 * log2Of(F);
    constexpr std::uint32_t half = (1u << shift) >> 1;
    const int first = std::clamp(region.left(), source.left(), source.right());
    const int last = std::clamp(region.right(), source.left(), source.right());
    const int before = first - region.left();
    const int count = last - first + 1;
    const int after = region.width() - before - count;
    parallelRows(plane.height, rowsPerPiece / F + 1, [&](int begin, int end) {
        // Each column's sum over the block's rows: at most 256 x 255.
        std::vector<std::uint16_t> columnSums(std::size_t(region.width()) * C);
        std::uint16_t *middle = columnSums.data() + std::size_t(before) * C;
        const std::size_t width = std::size_t(count) * C;
        for (int j = begin; j < end; ++j) {
            std::fill(middle, middle + width, 0);
            for (int k = 0; k < F; ++k) {
                const int y = std::clamp(region.y() + j * F + k, source.top(), source.bottom());
                addBytes(middle, image.constScanLine(y) + std::size_t(first) * C, width);
            }
            for (int x = 0; x < before; ++x)
                std::copy(middle, middle + C, columnSums.data() + std::size_t(x) * C);
            for (int x = 0; x < after; ++x)
                std::copy(middle + width - C, middle + width, middle + width + std::size_t(x) * C);
            Sample *out = plane.row(j);
            const std::uint16_t *block = columnSums.data();
            for (int i = 0; i < plane.width; ++i, out += C, block += F * C) {
                for (int c = 0; c < C; ++c) {
                    std::uint32_t sum = 0;
                    for (int dx = 0; dx < F; ++dx)
                        sum += block[dx * C + c];
                    out[c] = Sample(((sum << 8) + half) >> shift);
                }
            }
        }
    });
}

template<int C> void reduce(const QImage &image, QRect region, QRect source, int factor, Plane &plane)
{
    withFactor(factor, [&]<int F>() { reduceBy<C, F>(image, region, source, plane); });
}

// One pass of the kernel along the rows of `in` into `out`, the plane's edge
// samples repeated beyond it.
template<int C> void blurRows(const Plane &in, Plane &out, const std::vector<std::uint16_t> &weights)
{
    const int radius = int(weights.size()) - 1;
    const int width = in.width;
    parallelRows(in.height, rowsPerPiece, [&](int begin, int end) {
        std::vector<Sample> padded((std::size_t(width) + 2 * std::size_t(radius)) * C);
        const std::size_t n = std::size_t(width) * C;
        for (int y = begin; y < end; ++y) {
            const Sample *line = in.row(y);
            for (int x = -radius; x < width + radius; ++x) {
                const Sample *from = line + std::size_t(std::clamp(x, 0, width - 1)) * C;
                std::copy(from, from + C, padded.data() + std::size_t(x + radius) * C);
            }
            const Sample *centre = padded.data() + std::size_t(radius) * C;
            Sample *sums = out.row(y);
            weigh(sums, centre, weights[0], n);
            for (int k = 1; k <= radius; ++k)
                addWeighedPair(
                    sums, centre - std::size_t(k) * C, centre + std::size_t(k) * C, weights[std::size_t(k)], n);
        }
    });
}

// One pass of the kernel down the columns of `in` into `out`.
void blurColumns(const Plane &in, Plane &out, const std::vector<std::uint16_t> &weights)
{
    const int radius = int(weights.size()) - 1;
    const int height = in.height;
    const std::size_t n = std::size_t(in.width) * std::size_t(in.channels);
    parallelRows(height, rowsPerPiece, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            Sample *sums = out.row(y);
            weigh(sums, in.row(y), weights[0], n);
            for (int k = 1; k <= radius; ++k)
                addWeighedPair(
                    sums, in.row(std::max(y - k, 0)), in.row(std::min(y + k, height - 1)), weights[std::size_t(k)], n);
        }
    });
}

// Where a pixel falls between the centres of the reduced samples: the first
// of the two samples and the weight (0...255 of 256) of the second.
struct Tap {
    int index = 0;
    std::uint32_t weight = 0;
};

// `offset` is the pixel's distance from the reduced plane's origin.
Tap tapFor(int offset, int factor)
{
    if (factor == 1)
        return {offset, 0};
    // Sample i sits at i * factor + (factor - 1) / 2; in units of 1 / (2 factor):
    const int twice = 2 * offset - (factor - 1);
    const int index = twice >= 0 ? twice / (2 * factor) : -((-twice + 2 * factor - 1) / (2 * factor));
    const int remainder = twice - index * 2 * factor;
    return {index, std::uint32_t(remainder * 128 / factor)};
}

// Makes premultiplied components no larger than their alpha again after
// rounding.
inline void keepPremultiplied(std::uint8_t *pixel)
{
    // Byte 3 is alpha in ARGB32 on a little-endian machine.
    const std::uint8_t alpha = pixel[3];
    for (int c = 0; c < 3; ++c)
        pixel[c] = std::min(pixel[c], alpha);
}

// One row of the plane enlarged over `count` pixels starting `offset`
// pixels from the plane's origin (8.8 fixed point, like the plane). Pixel k
// of a block of F lies between the same two samples, with the same weight,
// in every block: the weights are constants and each block reads three
// samples.
template<int C, int F> void widenRowBy(const Sample *row, int planeWidth, int offset, int count, Sample *wide)
{
    struct Phase {
        int shift; // the left sample is the block's, or the one before
        std::uint32_t weight; // of the right sample, in 256ths
    };
    static constexpr auto phases = [] {
        std::array<Phase, F> table {};
        for (int k = 0; k < F; ++k) {
            // Sample i sits at i F + (F - 1) / 2; in units of 1 / (2 F):
            const int twice = 2 * k - (F - 1);
            table[std::size_t(k)] = twice >= 0 ? Phase {0, std::uint32_t(twice * 128 / F)}
                                               : Phase {-1, std::uint32_t((twice + 2 * F) * 128 / F)};
        }
        return table;
    }();
    const auto pixel = [&](int o, Sample *out) {
        const Phase phase = phases[std::size_t(o % F)];
        const int index = std::clamp(o / F + phase.shift, 0, planeWidth - 1);
        const Sample *left = row + std::size_t(index) * C;
        const Sample *right = row + std::size_t(std::min(index + 1, planeWidth - 1)) * C;
        for (int c = 0; c < C; ++c)
            out[c] = Sample((left[c] * (256 - phase.weight) + right[c] * phase.weight + 128) >> 8);
    };
    int x = 0;
    for (; x < count && (offset + x) % F != 0; ++x)
        pixel(offset + x, wide + std::size_t(x) * C);
    for (; x + F <= count; x += F) {
        const int i = (offset + x) / F;
        if (i < 1 || i + 1 >= planeWidth) {
            for (int k = 0; k < F; ++k)
                pixel(offset + x + k, wide + std::size_t(x + k) * C);
            continue;
        }
        const Sample *samples = row + std::size_t(i - 1) * C; // the one before, the block's, the one after
        Sample *out = wide + std::size_t(x) * C;
        for (int k = 0; k < F; ++k, out += C) {
            const Phase phase = phases[std::size_t(k)];
            const Sample *left = samples + (1 + phase.shift) * C;
            for (int c = 0; c < C; ++c)
                out[c] = Sample((left[c] * (256 - phase.weight) + left[C + c] * phase.weight + 128) >> 8);
        }
    }
    for (; x < count; ++x)
        pixel(offset + x, wide + std::size_t(x) * C);
}

template<int C> void widenRow(const Sample *row, int planeWidth, int factor, int offset, int count, Sample *wide)
{
    withFactor(factor, [&]<int F>() { widenRowBy<C, F>(row, planeWidth, offset, count, wide); });
}

// Brings the reduced plane back to full size over `area`, replacing its
// pixels: each plane row is widened once, then every output row is a blend
// of two wide rows, a loop over contiguous values.
template<int C>
void enlarge(const Plane &plane, QRect region, int factor, QImage &image, QRect area, bool clampToAlpha)
{
    const std::size_t n = std::size_t(area.width()) * C;
    parallelRows(area.height(), rowsPerPiece, [&](int begin, int end) {
        std::vector<Sample> above(n);
        std::vector<Sample> below(n);
        int aboveIndex = -1;
        int belowIndex = -1;
        for (int row = begin; row < end; ++row) {
            const int y = area.y() + row;
            const Tap vertical = tapFor(y - region.y(), factor);
            const int lower = std::min(vertical.index + 1, plane.height - 1);
            if (aboveIndex != vertical.index) {
                if (belowIndex == vertical.index) {
                    std::swap(above, below);
                    std::swap(aboveIndex, belowIndex);
                } else {
                    widenRow<C>(plane.row(vertical.index), plane.width, factor, area.x() - region.x(), area.width(),
                        above.data());
                    aboveIndex = vertical.index;
                }
            }
            if (belowIndex != lower) {
                widenRow<C>(plane.row(lower), plane.width, factor, area.x() - region.x(), area.width(), below.data());
                belowIndex = lower;
            }
            std::uint8_t *out = image.scanLine(y) + std::size_t(area.x()) * C;
            if (vertical.weight == 0) {
                narrow(out, above.data(), n);
            } else {
                // Both weights are below 256 here, so scaled by 256 they
                // fit 16 bits.
                blendNarrow(out, above.data(), below.data(), std::uint16_t((256 - vertical.weight) << 8),
                    std::uint16_t(vertical.weight << 8), n);
            }
            if constexpr (C == 4) {
                if (clampToAlpha)
                    for (int x = 0; x < area.width(); ++x)
                        keepPremultiplied(out + 4 * x);
            }
        }
    });
}

// The reduced, blurred plane over `region` (a multiple of factor in origin
// and size) of the picture as seen through `source`.
template<int C> Plane blurredPlane(const QImage &image, QRect region, QRect source, int factor, double sigma)
{
    Plane reduced(region.width() / factor, region.height() / factor, C);
    reduce<C>(image, region, source, factor, reduced);
    const std::vector<std::uint16_t> weights = kernelFor(reducedSigma(sigma, factor));
    if (weights.size() == 1)
        return reduced;
    Plane across(reduced.width, reduced.height, C);
    blurRows<C>(reduced, across, weights);
    blurColumns(across, reduced, weights);
    return reduced;
}

// A spread many times the size of what is read changes nothing visible any
// more; bounding it bounds the work.
double boundedSigma(double sigma, QSize source)
{
    return std::clamp(sigma, 0.0, 4.0 * std::max(source.width(), source.height()));
}

int roundDown(int value, int factor)
{
    return value >= 0 ? value / factor * factor : -((-value + factor - 1) / factor) * factor;
}

template<int C> void blurAreaOf(QImage &image, QRect area, QRect source, double sigma)
{
    const int factor = reductionFor(sigma);
    const int kernelRadius = int(kernelFor(reducedSigma(sigma, factor)).size()) - 1;
    // Enough reduced samples around the area that the plane's own edge never
    // reaches it: the kernel, the interpolation's neighbour, and one spare.
    const int margin = (kernelRadius + 2) * factor;
    const int left = roundDown(area.left() - margin, factor);
    const int top = roundDown(area.top() - margin, factor);
    const int right = roundDown(area.right() + margin, factor) + factor;
    const int bottom = roundDown(area.bottom() + margin, factor) + factor;
    const QRect region(left, top, right - left, bottom - top);
    const Plane plane = blurredPlane<C>(image, region, source, factor, sigma);
    enlarge<C>(plane, region, factor, image, area, image.format() != QImage::Format_RGB32);
}

} // namespace

int reductionFor(double sigma)
{
    int factor = 1;
    // Bounded so that the sums of one block (factor^2 pixels) keep to 32 bits.
    while (factor < 256 && sigma / (2 * factor) >= smallestReducedSigma)
        factor *= 2;
    return factor;
}

double reducedSigma(double sigma, int factor)
{
    // A block average of f pixels adds (f^2 - 1) / 12 to the variance, a
    // bilinear enlargement by f about f^2 / 6.
    const double f = factor;
    const double added = factor == 1 ? 0.0 : (f * f - 1) / 12 + f * f / 6;
    const double variance = sigma * sigma - added;
    return variance > 0 ? std::sqrt(variance) / f : 0.0;
}

bool blurArea(QImage &image, QRect area, QRect source, double sigma)
{
    const int channels = channelsOf(image.format());
    area &= image.rect();
    source &= image.rect();
    if (channels == 0 || !source.contains(area) || !std::isfinite(sigma))
        return false;
    if (area.isEmpty())
        return true;
    if (!ownPixels(image))
        return false;
    sigma = boundedSigma(sigma, source.size());
    try {
        if (channels == 4)
            blurAreaOf<4>(image, area, source, sigma);
        else
            blurAreaOf<1>(image, area, source, sigma);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

QImage reducedBlur(const QImage &image, double sigma)
{
    const int channels = channelsOf(image.format());
    if (channels == 0 || image.isNull() || !std::isfinite(sigma))
        return {};
    sigma = boundedSigma(sigma, image.size());
    const int factor = reductionFor(sigma);
    const QRect region(
        0, 0, roundDown(image.width() - 1, factor) + factor, roundDown(image.height() - 1, factor) + factor);
    try {
        const Plane plane = channels == 4 ? blurredPlane<4>(image, region, image.rect(), factor, sigma)
                                          : blurredPlane<1>(image, region, image.rect(), factor, sigma);
        QImage result(plane.width, plane.height, image.format());
        if (result.isNull())
            return {};
        for (int y = 0; y < plane.height; ++y) {
            const Sample *from = plane.row(y);
            std::uint8_t *to = result.scanLine(y);
            for (int i = 0; i < plane.width * channels; ++i)
                to[i] = std::uint8_t((from[i] + 128) >> 8);
            if (channels == 4 && image.format() != QImage::Format_RGB32)
                for (int x = 0; x < plane.width; ++x)
                    keepPremultiplied(to + 4 * x);
        }
        return result;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace framelark::GaussianBlur
