#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include "imaging/RedactionNoise.h"

namespace framelark {

// Pixellation of our own, on premultiplied 32-bit pictures (RGB32 and
// ARGB32_Premultiplied).
namespace Pixellate {

// What a pixellation adds to its cells, so that they cannot be matched
// against pixellated guesses of what the area held. Each cell's colour moves
// away from its average by a normal value from `noise` for the cell's place
// in the grid, times `contrast` times the spread (standard deviation) of the
// cell's own pixels in each colour component: a cell of one flat colour
// keeps it, and the cells over text, which tell the most, move the most.
// `grain`, when given, is laid over the pixels last.
using CellNoise = RedactionNoiseUse;

// Cuts `area` of `image` into square cells of `cellSize` pixels whose corners
// lie on the grid through `gridOrigin`, and fills each cell with the average
// of its pixels inside `area` (a pixel belongs to the cell that holds its
// centre), moved by `noise`. Only pixels of `area` are read or written. False
// when `cellSize` is not a positive number, memory runs out or the format is
// not one of the above; `image` is then unchanged.
bool pixellateArea(QImage &image, QRect area, QPointF gridOrigin, double cellSize, const CellNoise &noise = {});

} // namespace Pixellate

} // namespace framelark
