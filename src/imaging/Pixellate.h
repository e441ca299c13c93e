#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace framelark {

class NoiseOverlay;

// Pixellation of our own, on premultiplied 32-bit pictures (RGB32 and
// ARGB32_Premultiplied).
namespace Pixellate {

// Cuts `area` of `image` into square cells of `cellSize` pixels whose corners
// lie on the grid through `gridOrigin`, and fills each cell with the average
// of its pixels inside `area` (a pixel belongs to the cell that holds its
// centre). Only pixels of `area` are read or written; `noise`, when given, is
// laid over them. False when `cellSize` is not a positive number, memory runs
// out or the format is not one of the above; `image` is then unchanged.
bool pixellateArea(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const NoiseOverlay *noise = nullptr);

} // namespace Pixellate

} // namespace framelark
