#pragma once

#include <QColor>
#include <QFont>

namespace framelark {

// The type and the colour the selection overlays share, so that the region
// selector and the window picker read as one tool.
namespace OverlayStyle {

// The application's font at `pixelSize` pixels and `weight`.
QFont font(int pixelSize, QFont::Weight weight);
// The overlays' blue, at `alpha` (0 to 255).
QColor accent(int alpha);

} // namespace OverlayStyle

} // namespace framelark
