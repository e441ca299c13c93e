#include "editor/rendering/AnnotationPainter.h"

#include "editor/model/TextLayout.h"
#include "editor/rendering/ArrowPathBuilder.h"
#include "editor/rendering/CanvasPainter.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

double clampedUnit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QColor withAlpha(const Color &color, double alpha)
{
    QColor c = color.toQColor();
    c.setAlphaF(float(clampedUnit(alpha)));
    return c;
}

QColor faded(const Color &color, double factor)
{
    return withAlpha(color, clampedUnit(color.alpha) * clampedUnit(factor));
}

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Whether anything within `bounds` (grown by `margin` for strokes and
// antialiasing) can reach the pixels the painter draws on. Drawing what
// cannot still costs the rasteriser the path's whole extent, which matters
// when the final render draws a picture in bands.
bool reaches(const QPainter &painter, const QRectF &bounds, double margin)
{
    QRectF visible;
    if (painter.hasClipping()) {
        visible = painter.clipBoundingRect();
    } else if (const QPaintDevice *device = painter.device()) {
        bool invertible = false;
        const QTransform fromDevice = painter.transform().inverted(&invertible);
        if (!invertible)
            return true;
        visible = fromDevice.mapRect(QRectF(0, 0, device->width(), device->height()));
    } else {
        return true;
    }
    return visible.intersects(bounds.adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1));
}

} // namespace

QPainterPath AnnotationPainter::shapePath(const ShapeAnnotation &shape)
{
    QPainterPath path;
    const QRectF rect = shape.rect.toQRectF().normalized();
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return path;
    if (shape.shapeType == ShapeType::ellipse)
        path.addEllipse(rect);
    else
        path.addRect(rect);
    return path;
}

QPen AnnotationPainter::strokePen(const ShapeStyleProperties &style)
{
    QPen pen(withAlpha(style.color, style.opacity));
    pen.setWidthF(std::isfinite(style.lineWidth) ? std::max(style.lineWidth, 0.0) : 0.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void AnnotationPainter::drawArrow(QPainter &painter, const ArrowAnnotation &arrow)
{
    QPainterPath path = ArrowPathBuilder::path(arrow);
    if (path.isEmpty() || !reaches(painter, path.controlPointRect(), 0))
        return;
    path.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, arrow.style.color.toQColor());
    painter.restore();
}

void AnnotationPainter::drawShape(QPainter &painter, const ShapeAnnotation &shape)
{
    const QPainterPath path = shapePath(shape);
    const QPen pen = strokePen(shape.style);
    if (path.isEmpty() || !(pen.widthF() > 0) || !reaches(painter, path.controlPointRect(), pen.widthF()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, pen);
    painter.restore();
}

void AnnotationPainter::drawLine(QPainter &painter, const LineAnnotation &line)
{
    const QPen pen = strokePen(line.style);
    if (!isFinite(line.startPoint) || !isFinite(line.endPoint) || !(pen.widthF() > 0))
        return;
    const QRectF span = QRectF(line.startPoint.toQPointF(), line.endPoint.toQPointF()).normalized();
    if (!reaches(painter, span, pen.widthF()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.drawLine(line.startPoint.toQPointF(), line.endPoint.toQPointF());
    painter.restore();
}

void AnnotationPainter::drawCounter(QPainter &painter, const CounterAnnotation &counter, double alpha)
{
    const CounterStyleProperties &style = counter.style;
    if (!isFinite(counter.position) || !std::isfinite(style.size) || !(style.size > 0))
        return;
    const double radius = style.size / 2;
    const QPointF centre = counter.position.toQPointF();
    const double ring = std::isfinite(style.strokeWidth) ? std::max(style.strokeWidth, 0.0) : 0.0;
    // A long label (a roman numeral) may stand out of the badge sideways.
    if (!reaches(painter, QRectF(centre.x() - 5 * radius, centre.y() - radius, 10 * radius, 2 * radius), ring))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(style.color, alpha));
    painter.drawEllipse(centre, radius, radius);
    if (std::isfinite(style.strokeWidth) && style.strokeWidth > 0) {
        QPen ring(QColor::fromRgbF(1, 1, 1, 0.8f));
        ring.setWidthF(style.strokeWidth);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }

    // One typographic line, laid out for the same point-per-pixel device as
    // every text of the editor.
    QFont font = TextLayout::font(0.8 * radius);
    font.setBold(true);
    QTextLayout label(counter.label(), font, TextLayout::metricsDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    label.setTextOption(option);
    label.beginLayout();
    QTextLine line = label.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    label.endLayout();
    if (line.isValid()) {
        const double width = line.naturalTextWidth();
        // The glyph box (ascent above the baseline, descent below) is centred
        // on the badge.
        const QPointF topLeft(centre.x() - width / 2, centre.y() - (line.ascent() + line.descent()) / 2);
        painter.setPen(style.textColor.toQColor());
        label.draw(&painter, topLeft);
    }
    painter.restore();
}

void AnnotationPainter::drawText(QPainter &painter, const TextAnnotation &text, double alpha)
{
    const QRectF box = text.boundingRect().toQRectF();
    if (!std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width())
        || !std::isfinite(box.height()) || box.isEmpty() || !reaches(painter, box, 0))
        return;
    const TextStyleProperties &style = text.style;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style.backgroundColor)
        painter.fillPath(CanvasPainter::roundedRect(box, 4), style.backgroundColor->toQColor());
    if (!text.text.isEmpty()) {
        const double padding = std::isfinite(style.padding) ? style.padding : 0.0;
        const TextLayout layout(text.text, style.fontSize, style.alignment, box.width() - 2 * padding);
        painter.setClipRect(box, Qt::IntersectClip);
        painter.setPen(faded(style.textColor, alpha));
        layout.draw(painter, {box.x() + padding, box.y() + padding});
    }
    painter.restore();
}

bool AnnotationPainter::hasAnnotations(const EditorState &state)
{
    return !state.list<ArrowAnnotation>().isEmpty() || !state.list<ShapeAnnotation>().isEmpty()
        || !state.list<LineAnnotation>().isEmpty() || !state.list<CounterAnnotation>().isEmpty()
        || !state.list<TextAnnotation>().isEmpty();
}

void AnnotationPainter::drawAnnotations(QPainter &painter, const EditorState &state)
{
    for (const ArrowAnnotation &arrow : state.list<ArrowAnnotation>())
        drawArrow(painter, arrow);
    for (const ShapeAnnotation &shape : state.list<ShapeAnnotation>())
        drawShape(painter, shape);
    for (const LineAnnotation &line : state.list<LineAnnotation>())
        drawLine(painter, line);
    for (const CounterAnnotation &counter : state.list<CounterAnnotation>())
        drawCounter(painter, counter);
    for (const TextAnnotation &text : state.list<TextAnnotation>())
        drawText(painter, text);
}

} // namespace framelark
