/*
 * Switches the painter between image points and view pixels, draws the dashed preview of a stroke
 * being drawn, and grows the area covered by the canvas marks.
 */
#include "editor/rendering/AnnotationDrawing.h"

#include "editor/rendering/AnnotationPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

void CanvasMarks::inImage(QPainter &painter) const
{
    // The translation applies before the scale, so a point p lands at (p + origin) × scale. With
    // scale 2 and origin (10, 0), the point (5, 5) lands at (30, 10).
    painter.setTransform(QTransform::fromScale(map.scale, map.scale).translate(map.origin.x(), map.origin.y()));
}

void CanvasMarks::inView(QPainter &painter) const
{
    painter.resetTransform();
}

void CanvasMarks::strokePreview(QPainter &painter, const QPainterPath &path, ShapeStyleProperties style) const
{
    style.opacity = 0.7;
    QPen pen = AnnotationPainter::strokePen(style);
    // Written negated so that a NaN width also returns.
    if (!(pen.widthF() > 0))
        return;
    // Dashes of 6 and 4 view pixels, whatever the stroke's width.
    const double width = pen.widthF() * map.scale;
    // Dash lengths are in pen widths. For a width of 2 at scale 1.5 (3 view pixels), the dashes
    // are 2 and 1.33 widths, that is 6 and 4 pixels.
    pen.setDashPattern({6 / width, 4 / width});
    inImage(painter);
    painter.strokePath(path, pen);
}

void MarksArea::add(const QRectF &box, double margin)
{
    // The margin is added in image points before the box is mapped to view pixels and joined to
    // the area.
    m_area |= m_map.rect(Rect::fromQRectF(box.normalized().adjusted(-margin, -margin, margin, margin)));
}

} // namespace framelark
