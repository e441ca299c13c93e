#pragma once

#include <QColor>
#include <QCursor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace framelark {

// The small pictograms the overlays draw themselves, so that they look the
// same whatever icon theme the desktop has.
namespace OverlayGlyphs {

void drawCamera(QPainter &painter, const QRectF &box, const QColor &color);
void drawTimer(QPainter &painter, const QRectF &box, const QColor &color);
void drawCross(QPainter &painter, const QRectF &box, const QColor &color);
// The four corner brackets of a viewfinder on the edges of `box`, each arm
// `arm` long, to be stroked.
QPainterPath viewfinderBrackets(const QRectF &box, double arm);

// The window picker's pointer: a camera on a white disc, 32 pixels across,
// its hot spot in the middle.
QCursor cameraCursor();

} // namespace OverlayGlyphs

} // namespace framelark
