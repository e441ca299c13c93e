#pragma once

#include "editor/model/ToolType.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace framelark {

// The pictograms of the tool palette, drawn by the program in one colour so
// that they read the same on every desktop: the tools' icons and the
// symbols of the style chips and menus.
enum class PaletteGlyph {
    toolSelect,
    toolObfuscate,
    toolHighlight,
    toolSpotlight,
    toolArrow,
    toolRectangle,
    toolEllipse,
    toolLine,
    numberCircle,
    textFormat,
    trash,
    shieldCheckered,
    lineWeight,
    arrowRight,
    arrowRightCircleFill,
    arrowTurnDownRight,
    arrowLeftRight,
    dropHalfFull,
    lockShield,
    squareGrid,
    rectangleFill,
    sliders,
    circleLeftHalfFilled,
    circle,
    circleBottomHalfFilled,
    cornerHandles,
    textFormatSize,
    paintPalette,
    chevronDown,
};

namespace PaletteGlyphs {

// Draws the glyph fitted into `box` (kept square, centred).
void draw(QPainter &painter, PaletteGlyph glyph, const QRectF &box, const QColor &color);
QIcon icon(PaletteGlyph glyph, const QColor &color, int size = 16);
// The icon of a tool.
PaletteGlyph toolGlyph(ToolType tool);

} // namespace PaletteGlyphs

} // namespace framelark
