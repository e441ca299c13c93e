#pragma once

#include <QImage>
#include <QRect>

namespace framelark {

// Gaussian blur of our own, on premultiplied 32-bit pictures (RGB32 and
// ARGB32_Premultiplied) and on 8-bit single-channel ones (Alpha8,
// Grayscale8).
//
// A wide blur is computed on a copy reduced by a power of two (block
// averages), blurred exactly there and brought back by bilinear
// interpolation; the reduction and the interpolation widen the blur a little,
// which the reduced blur leaves out, so the whole is a Gaussian of the
// asked-for spread. Against an exact Gaussian the error is a fraction of one
// level out of 255 (see the tests), at a cost of about two passes over the
// area instead of dozens.
namespace GaussianBlur {

// Blurs `area` of `image` in place with a Gaussian of standard deviation
// `sigma` pixels, reading only pixels inside `source` (which must hold
// `area`); beyond `source` its edge pixels repeat without end. The result
// replaces the pixels of `area`. Large areas are shared out over the cores. False when the working memory cannot
// be had or the picture's format is not one of the above; `image` is then
// unchanged.
bool blurArea(QImage &image, QRect area, QRect source, double sigma);

// The whole picture blurred with `sigma`, its edge pixels repeated beyond it,
// returned at a reduced size (each side divided by reductionFor(sigma),
// rounded up) for a caller that draws it enlarged anyway. A null picture when
// memory runs out or the format is not one of the above.
QImage reducedBlur(const QImage &image, double sigma);

// The power of two by which a blur of `sigma` reduces the picture it works
// on: 1 for narrow blurs.
int reductionFor(double sigma);

// The standard deviation still to apply after a reduction by `factor` and a
// bilinear enlargement back, which add their own spread; in reduced pixels.
double reducedSigma(double sigma, int factor);

} // namespace GaussianBlur

} // namespace framelark
