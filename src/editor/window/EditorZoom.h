#pragma once

#include "editor/model/EditorZoomRules.h"

#include <QSizeF>
#include <QString>

namespace framelark {

// The editor's zoom: a factor on top of the fit scale, so 1 shows the whole
// canvas in the room it has.
namespace EditorZoom {

inline constexpr double minimum = EditorZoomRules::minimum;
inline constexpr double step = EditorZoomRules::step;

// EditorZoomRules::fitScale for a canvas of `canvas` pixels in `available`
// points on a screen of `devicePixelRatio`.
double fitScale(QSizeF available, QSizeF canvas, double devicePixelRatio = 1.0);

// "125%" for 1.25 device pixels per canvas pixel: the percentage cut toward
// zero, with a hair of rounding slack so that an exact scale reached by
// division does not read one below.
QString percentText(double scale);

} // namespace EditorZoom

} // namespace framelark
