#pragma once

#include <QSizeF>
#include <QString>

namespace framelark {

// The editor's zoom: a factor on top of the fit scale, so 1 shows the whole
// canvas in the room it has.
namespace EditorZoom {

inline constexpr double minimum = 0.1;
inline constexpr double maximum = 4.0;
inline constexpr double step = 1.25;

double clamped(double level);
double zoomedIn(double level);
double zoomedOut(double level);

// Canvas pixels to view points at zoom 1 for a canvas of `canvas` pixels in
// `available` points: the whole canvas fits, a canvas more than twice as tall
// as wide fits its width only, and nothing is shown larger than its pixels.
// 1 when either size is empty.
double fitScale(QSizeF available, QSizeF canvas);

// "125%" for 1.25: the percentage cut toward zero.
QString percentText(double level);

} // namespace EditorZoom

} // namespace framelark
