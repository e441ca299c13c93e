#pragma once

#include "editor/model/PaletteGlyph.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace framelark::PaletteGlyphs {

// Draws the glyph fitted into `box` (kept square, centred).
void draw(QPainter &painter, PaletteGlyph glyph, const QRectF &box, const QColor &color);
QIcon icon(PaletteGlyph glyph, const QColor &color, int size = 16);

} // namespace framelark::PaletteGlyphs
