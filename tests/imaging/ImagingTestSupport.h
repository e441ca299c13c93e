#pragma once

#include <QImage>
#include <QRect>

namespace framelark::test {

// A picture with what screenshots have: flat areas, hard edges, thin dark
// lines like text strokes and a few colours, the same on every run.
QImage screenshotLike(QSize size, QImage::Format format = QImage::Format_RGB32);

// An exact Gaussian blur of `area`, computed the slow way in doubles: every
// pixel a weighted sum over 4 sigma, pixels outside `source` read as the
// nearest pixel inside it. The reference the fast blur is measured against.
QImage exactGaussian(const QImage &image, QRect area, QRect source, double sigma);

// Pixels outside `area` that changed.
int changedOutside(const QImage &before, const QImage &after, QRect area);

} // namespace framelark::test
