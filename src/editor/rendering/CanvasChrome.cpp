/*
 * Draws the editor's on-canvas chrome: dashed effect previews, selection outlines and drag handles
 * for effects, arrows, shapes, lines and counters, text frames, and snap guides. Everything is
 * drawn in view pixels. Mapping turns image coordinates into view ones by adding origin and then
 * multiplying by scale, so stroke widths and handle sizes stay fixed at any zoom except where a
 * method multiplies by map.zoom. Each drawing method saves and restores the painter around its own
 * pen and brush changes. Handles are drawn after the outline, so they sit on top.
 */
#include "editor/rendering/CanvasChrome.h"

#include "editor/rendering/ArrowPathBuilder.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace framelark {

namespace {

// A pen whose dashes are given in view pixels (Qt counts them in widths).
QPen dashedPen(const QColor &color, double width, double dash, double gap)
{
    QPen pen(color);
    pen.setWidthF(width);
    // Qt measures dash-pattern entries in pen widths, so dividing keeps them in pixels. A 6/4
    // pattern at width 2 becomes 3/2 widths, which is still 6 and 4 pixels.
    pen.setDashPattern({dash / width, gap / width});
    return pen;
}

QPen solidPen(const QColor &color, double width)
{
    QPen pen(color);
    pen.setWidthF(width);
    return pen;
}

QColor alpha(QColor color, double value)
{
    // Replaces the alpha rather than scaling it, unlike AnnotationPainter::faded.
    color.setAlphaF(float(value));
    return color;
}

// The wide translucent line that marks a selected arrow, shape or line.
QPen outlinePen(const QColor &accent)
{
    QPen pen(alpha(accent, 0.5));
    pen.setWidthF(4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The colour of the arrow bend and control-point handles. It is fixed rather than taken from the
// accent.
const QColor blue = Color::systemBlue().toQColor();

} // namespace

QRectF CanvasChrome::Mapping::rect(const Rect &r) const
{
    // Normalising first makes a rect dragged up or left, with a negative size, map to a positive
    // box. For example, origin (10,0), scale 2 and image rect (0,0,5,5) give (20,0,10,10).
    const QRectF image = r.toQRectF().normalized();
    return QRectF((image.topLeft() + origin) * scale, image.size() * scale);
}

void CanvasChrome::drawHandle(QPainter &painter, QPointF centre, const QColor &accent, bool hovered)
{
    painter.save();
    // A hovered handle gets a thicker border and an accent fill; otherwise it is white. The radius
    // is always 5 view pixels.
    painter.setPen(solidPen(accent, hovered ? 2 : 1.5));
    painter.setBrush(hovered ? accent : QColor(Qt::white));
    painter.drawEllipse(centre, 5.0, 5.0);
    painter.restore();
}

void CanvasChrome::drawEffectPreview(QPainter &painter, const Mapping &map, const Rect &rect, const QColor &accent)
{
    painter.save();
    painter.setPen(dashedPen(accent, 2, 6, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map.rect(rect));
    painter.restore();
}

void CanvasChrome::drawEffectSelection(QPainter &painter, const Mapping &map, const Rect &rect, const QColor &accent,
    std::optional<HandlePosition> hovered)
{
    painter.save();
    painter.setPen(solidPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map.rect(rect));
    painter.restore();
    const Rect normal = rect.normalized();
    // There is one handle per HandlePosition case, placed on the normalised rect so the handles
    // land on the drawn corners even when the stored size is negative.
    for (const HandlePosition handle : CaseList<HandlePosition>::cases)
        drawHandle(painter, map.point(handlePoint(normal, handle)), accent, hovered == handle);
}

void CanvasChrome::drawArrowPreviewOutline(QPainter &painter, const Mapping &map, const ArrowAnnotation &arrow)
{
    QPainterPath path = ArrowPathBuilder::path(arrow);
    if (path.isEmpty())
        return;
    // translate after fromScale applies the translation first, matching Mapping: a point maps to
    // (p + origin) * scale.
    const QTransform toView = QTransform::fromScale(map.scale, map.scale).translate(map.origin.x(), map.origin.y());
    painter.save();
    painter.setPen(dashedPen(arrow.style.color.toQColor(), 1, 6, 4));
    painter.setBrush(Qt::NoBrush);
    // The path itself is mapped to view coordinates, rather than the painter being scaled, so the
    // one-pixel dashed pen does not widen with zoom.
    painter.drawPath(toView.map(path));
    painter.restore();
}

void CanvasChrome::drawArrowSelection(QPainter &painter, const Mapping &map, const ArrowAnnotation &arrow,
    const QColor &accent, std::optional<ArrowHandlePosition> hovered)
{
    const QPointF start = map.point(arrow.startPoint);
    const QPointF end = map.point(arrow.endPoint);
    // Only the curved variant shows its cubic. Any other variant is outlined through its bend
    // point, or straight when it has none.
    const auto cubic = arrow.variant == ArrowVariant::curved ? arrow.cubicControlPoints() : std::nullopt;
    const auto bend = arrow.effectiveControlPoint();

    // The outline follows the centre line in view coordinates. A bend is drawn as a quadratic, the
    // same curve a bent arrow's body follows in taperedArrowPath.
    QPainterPath centreLine(start);
    if (cubic)
        centreLine.cubicTo(map.point(cubic->first), map.point(cubic->second), end);
    else if (bend)
        centreLine.quadTo(map.point(*bend), end);
    else
        centreLine.lineTo(end);
    painter.save();
    painter.setPen(outlinePen(accent));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(centreLine);

    // The bend handle, at the bend or halfway along a straight arrow.
    const QPointF control = bend ? map.point(*bend) : (start + end) / 2;
    const bool controlHovered = hovered == ArrowHandlePosition::midpoint;
    // The bend handle is a white disc of radius 6 with a blue dot of radius 2; hovering swaps the
    // two colours.
    painter.setPen(solidPen(alpha(blue, controlHovered ? 1.0 : 0.7), 1.5));
    painter.setBrush(controlHovered ? blue : alpha(Qt::white, 0.95));
    painter.drawEllipse(control, 6.0, 6.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(controlHovered ? alpha(Qt::white, 0.8) : alpha(blue, 0.8));
    painter.drawEllipse(control, 2.0, 2.0);

    if (cubic) {
        // Each cubic control point gets a diamond with a half-diagonal of 4 pixels, highlighted
        // when its own ArrowHandlePosition is hovered.
        const std::array<std::pair<Point, ArrowHandlePosition>, 2> diamonds {
            {{cubic->first, ArrowHandlePosition::controlPoint1}, {cubic->second, ArrowHandlePosition::controlPoint2}}};
        for (const auto &[point, position] : diamonds) {
            const QPointF c = map.point(point);
            const double d = 4;
            QPainterPath diamond(QPointF(c.x(), c.y() - d));
            diamond.lineTo(c.x() + d, c.y());
            diamond.lineTo(c.x(), c.y() + d);
            diamond.lineTo(c.x() - d, c.y());
            diamond.closeSubpath();
            const bool on = hovered == position;
            painter.setPen(solidPen(alpha(blue, on ? 1.0 : 0.7), 1.5));
            painter.setBrush(on ? blue : alpha(Qt::white, 0.95));
            painter.drawPath(diamond);
        }
    }
    painter.restore();
    // The end handles come after the restore and last of all, so they draw over the outline and
    // the bend handle.
    drawHandle(painter, start, accent, hovered == ArrowHandlePosition::start);
    drawHandle(painter, end, accent, hovered == ArrowHandlePosition::end);
}

void CanvasChrome::drawShapeSelection(QPainter &painter, const Mapping &map, const ShapeAnnotation &shape,
    const QColor &accent, std::optional<HandlePosition> hovered)
{
    // The handles stand on the outside of the stroke, the outline just
    // outside them.
    const double grow = shape.style.lineWidth;
    const Rect normal = shape.rect.normalized();
    // The box grows by the full line width on every side. Rect (10,10,100,50) with width 4 becomes
    // (6,6,108,58), and the outline sits a further 2 view pixels outside it.
    const Rect handles {normal.x - grow, normal.y - grow, normal.width + 2 * grow, normal.height + 2 * grow};
    const QRectF box = map.rect(handles);
    painter.save();
    painter.setPen(outlinePen(accent));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(-2, -2, 2, 2));
    painter.restore();
    // Handles are placed on the grown rect, so they move outwards as the stroke gets wider.
    for (const HandlePosition handle : CaseList<HandlePosition>::cases)
        drawHandle(painter, map.point(handlePoint(handles, handle)), accent, hovered == handle);
}

void CanvasChrome::drawLineSelection(QPainter &painter, const Mapping &map, const LineAnnotation &line,
    const QColor &accent, std::optional<LineHandlePosition> hovered)
{
    const QPointF start = map.point(line.startPoint);
    const QPointF end = map.point(line.endPoint);
    painter.save();
    painter.setPen(outlinePen(accent));
    // Only the line between the ends is outlined; its handles follow after the restore.
    painter.drawLine(start, end);
    painter.restore();
    drawHandle(painter, start, accent, hovered == LineHandlePosition::start);
    drawHandle(painter, end, accent, hovered == LineHandlePosition::end);
}

void CanvasChrome::drawCounterSelection(QPainter &painter, const Mapping &map, const CounterAnnotation &counter,
    const QColor &accent, std::optional<int> hovered)
{
    // The ring keeps its gap and width on the picture, so it grows with the
    // zoom like the badge.
    const QPointF centre = map.point(counter.position);
    // The ring radius in view pixels is half the badge size times scale, plus a gap of 6 times
    // zoom. For example, size 30, scale 2 and zoom 2 give 30 + 12 = 42.
    const double ring = counter.style.size / 2 * map.scale + 6 * map.zoom;
    painter.save();
    QPen pen(alpha(accent, 0.5));
    pen.setWidthF(4 * map.zoom);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, ring, ring);
    painter.restore();
    // The four handles sit at the top, right, bottom and left of the ring. hovered names one by
    // its index, 0 to 3, in that order.
    const std::array<QPointF, 4> handles {QPointF(centre.x(), centre.y() - ring), QPointF(centre.x() + ring, centre.y()),
        QPointF(centre.x(), centre.y() + ring), QPointF(centre.x() - ring, centre.y())};
    for (int i = 0; i < 4; ++i)
        drawHandle(painter, handles[i], accent, hovered == i);
}

void CanvasChrome::drawTextHover(QPainter &painter, const QRectF &box)
{
    painter.save();
    // A faint fill under a thin dashed border marks a text box under the pointer.
    painter.fillRect(box, alpha(selectionColor(), 0.08));
    painter.setPen(dashedPen(alpha(selectionColor(), 0.5), 1, 4, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();
}

void CanvasChrome::drawTextFrame(QPainter &painter, const QRectF &box, bool editing)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // While editing, the frame is a solid 2-pixel line; otherwise it is a thicker dashed one.
    painter.setPen(editing ? solidPen(selectionColor(), 2) : dashedPen(selectionColor(), 3, 6, 4));
    painter.drawRect(box);
    // Side handles, then the resize square on the bottom-right corner.
    const double radius = (editing ? 10 : 12) / 2.0;
    painter.setPen(solidPen(Qt::white, 2));
    painter.setBrush(selectionColor());
    // The side handles are centred on the left and right edges, with radius 5 while editing and 6
    // otherwise.
    painter.drawEllipse(QPointF(box.left(), box.center().y()), radius, radius);
    painter.drawEllipse(QPointF(box.right(), box.center().y()), radius, radius);
    const double side = 8;
    painter.setPen(solidPen(selectionColor(), 2));
    painter.setBrush(Qt::white);
    // An 8-pixel square centred on the bottom-right corner.
    painter.drawRect(QRectF(box.right() - side / 2, box.bottom() - side / 2, side, side));
    painter.restore();
}

void CanvasChrome::drawOriginalTextBounds(QPainter &painter, const QRectF &box)
{
    painter.save();
    // The same dashed pen as the hover border, but with no fill.
    painter.setPen(dashedPen(alpha(selectionColor(), 0.5), 1, 4, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();
}

void CanvasChrome::drawSnapGuide(QPainter &painter, const Mapping &map, const SnapGuide &guide, const QSizeF &canvas)
{
    painter.save();
    painter.setPen(dashedPen(alpha(Color::systemPink().toQColor(), 0.8), 1, 4, 2));
    if (guide.orientation == SnapGuide::Orientation::vertical) {
        // The guide's position is an image coordinate, mapped as (position + origin) * scale on
        // its own axis, and then drawn across the whole canvas.
        const double x = (guide.position + map.origin.x()) * map.scale;
        painter.drawLine(QPointF(x, 0), QPointF(x, canvas.height()));
    } else {
        const double y = (guide.position + map.origin.y()) * map.scale;
        painter.drawLine(QPointF(0, y), QPointF(canvas.width(), y));
    }
    painter.restore();
}

} // namespace framelark
