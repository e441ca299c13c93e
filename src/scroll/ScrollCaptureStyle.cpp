/*
 * Builds the shared colours from hex digits and draws the small stroked or filled pictograms. Each
 * draw function sizes its lines and shapes as fractions of the box it is given, so a pictogram
 * scales with its box. Each one brackets its drawing with save and restore, so the caller's pen,
 * brush and render hints come back unchanged.
 */
#include "scroll/ScrollCaptureStyle.h"

#include "core/Color.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace framelark::ScrollCaptureStyle {

QColor hex(const char *digits, double alpha)
{
    // setAlphaF sets the alpha after parsing, so `alpha` wins over any alpha the digits carry.
    QColor color = Color::fromFlexibleHex(QString::fromLatin1(digits)).toQColor();
    color.setAlphaF(float(alpha));
    return color;
}

namespace {

QPen strokePen(const QRectF &box, const QColor &color)
{
    // The stroke is 12% of the box width, never under 1.5: a 10-wide box gets 1.5 and a 20-wide
    // box gets 2.4.
    return QPen(color, std::max(1.5, box.width() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void drawArrow(QPainter &painter, const QRectF &box, const QColor &color, bool up)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(box, color));
    const double x = box.center().x();
    const double head = box.width() * 0.32;
    const double tip = up ? box.top() + box.height() * 0.12 : box.bottom() - box.height() * 0.12;
    const double tail = up ? box.bottom() - box.height() * 0.12 : box.top() + box.height() * 0.12;
    // The barbs end `head` back from the tip, toward the tail: in a 20x20 upward box, tip=2.4,
    // tail=17.6, head=6.4, back=8.8.
    const double back = up ? tip + head : tip - head;
    painter.drawLine(QPointF(x, tail), QPointF(x, tip));
    painter.drawPolyline(QPolygonF({QPointF(x - head, back), QPointF(x, tip), QPointF(x + head, back)}));
    painter.restore();
}

void drawPause(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double w = box.width() * 0.22;
    const double h = box.height() * 0.7;
    const double top = box.center().y() - h / 2;
    // The bars are 0.22 of the width each and span center-1.4w..-0.4w and center+0.4w..+1.4w,
    // leaving a 0.8w gap centred on the box.
    painter.drawRoundedRect(QRectF(box.center().x() - w * 1.4, top, w, h), w * 0.3, w * 0.3);
    painter.drawRoundedRect(QRectF(box.center().x() + w * 0.4, top, w, h), w * 0.3, w * 0.3);
    painter.restore();
}

void drawWarning(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen = strokePen(box, color);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so insetting by half its width keeps the whole stroke
    // inside the box.
    const double inset = pen.widthF() / 2;
    const QRectF b = box.adjusted(inset, inset, -inset, -inset);
    painter.drawPolygon(QPolygonF({QPointF(b.center().x(), b.top()), b.bottomRight(), b.bottomLeft()}));
    const double x = b.center().x();
    painter.drawLine(QPointF(x, b.top() + b.height() * 0.38), QPointF(x, b.top() + b.height() * 0.66));
    // With the round-capped pen, the point is drawn as a dot one stroke wide, below the stem's
    // 38–66% span.
    painter.drawPoint(QPointF(x, b.top() + b.height() * 0.84));
    painter.restore();
}

void drawEye(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(box, color));
    painter.setBrush(Qt::NoBrush);
    const QRectF b = box.adjusted(box.width() * 0.05, box.height() * 0.2, -box.width() * 0.05, -box.height() * 0.2);
    QPainterPath lid;
    lid.moveTo(b.left(), b.center().y());
    // The control points lie half the height beyond the edges; a quadratic curve's midpoint is
    // (P0+2P1+P2)/4, so each lid touches b.top and b.bottom exactly.
    lid.quadTo(b.center().x(), b.top() - b.height() * 0.5, b.right(), b.center().y());
    lid.quadTo(b.center().x(), b.bottom() + b.height() * 0.5, b.left(), b.center().y());
    painter.drawPath(lid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(b.center(), b.height() * 0.3, b.height() * 0.3);
    painter.restore();
}

void drawCheckmark(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(box, color));
    painter.drawPolyline(QPolygonF({QPointF(box.left() + box.width() * 0.15, box.top() + box.height() * 0.52),
        QPointF(box.left() + box.width() * 0.4, box.top() + box.height() * 0.78),
        QPointF(box.left() + box.width() * 0.87, box.top() + box.height() * 0.22)}));
    painter.restore();
}

} // namespace framelark::ScrollCaptureStyle
