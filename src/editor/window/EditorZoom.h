#pragma once

#include "editor/model/EditorZoomRules.h"

#include <QSizeF>
#include <QString>

namespace framelark {

// The editor's zoom: a factor on top of the fit scale, so 1 shows the whole
// canvas in the room it has.
namespace EditorZoom {

inline constexpr double minimum = EditorZoomRules::minimum;
inline constexpr double maximum = EditorZoomRules::maximum;
inline constexpr double step = EditorZoomRules::step;

double clamped(double level);
double zoomedIn(double level);
double zoomedOut(double level);

// EditorZoomRules::fitScale for a canvas of `canvas` pixels in `available`
// points.
double fitScale(QSizeF available, QSizeF canvas);

// "125%" for 1.25: the percentage cut toward zero.
QString percentText(double level);

} // namespace EditorZoom

} // namespace framelark
