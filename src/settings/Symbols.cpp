/*
 * Draws a set of line and filled symbols as vector paths on a 24-unit grid and turns them into
 * icons. draw() passes drawOnGrid() to drawFitted(), which scales the grid into the largest
 * centred square of a box. icon() hands draw() to iconOf(), which paints it at 1x and 2x pixel
 * ratios. Widths, radii and coordinates are all in grid units, so a stroke widens with the box.
 * Filled symbols cut their marks out of the shape as areas, so whatever lies behind shows through.
 */
#include "settings/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace framelark::Symbols {

namespace {

// Symbols are drawn on a 24 x 24 grid.
constexpr double grid = 24.0;

// The default width of 1.8 is in grid units: drawn into a 48 px box it is 3.6 px wide. Round caps
// and joins soften line ends and corners.
QPen strokePen(const QColor &color, double width = 1.8)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Turns a line path into the filled area that its stroke of the given width would cover, with
// round ends, so it can be united with or subtracted from other areas.
QPainterPath strokeOf(const QPainterPath &path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// A filled disc with a mark cut out of it.
void discWithMark(QPainter &p, const QPainterPath &mark, const QColor &color)
{
    // The mark is cut as a 2.2-wide stroke out of a disc of radius 10 at the grid centre, so it
    // shows as a gap rather than as paint.
    const QPainterPath disc = circle({12, 12}, 10).subtracted(strokeOf(mark, 2.2));
    p.fillPath(disc, color);
}

QPainterPath tick(double left, double top, double scale)
{
    QPainterPath path;
    path.moveTo(left, top + 5 * scale);
    path.lineTo(left + 3.5 * scale, top + 8.5 * scale);
    path.lineTo(left + 10 * scale, top);
    return path;
}

// Draws four L-shaped brackets at the rectangle's corners, each arm `arm` long. Every bracket
// starts with moveTo, so the brackets are not joined to one another.
void drawCorners(QPainter &p, const QRectF &r, double arm)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + arm);
    path.lineTo(r.topLeft());
    path.lineTo(r.left() + arm, r.top());
    path.moveTo(r.right() - arm, r.top());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.top() + arm);
    path.moveTo(r.right(), r.bottom() - arm);
    path.lineTo(r.bottomRight());
    path.lineTo(r.right() - arm, r.bottom());
    path.moveTo(r.left() + arm, r.bottom());
    path.lineTo(r.bottomLeft());
    path.lineTo(r.left(), r.bottom() - arm);
    p.drawPath(path);
}

// Each case starts from a 1.8-wide stroke pen and no brush, then may change the pen and brush
// without restoring them. This works only because drawFitted() saves and restores the painter
// around the call. A symbol with no case here draws nothing.
void drawOnGrid(QPainter &p, Symbol symbol, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::gear: {
        QPainterPath teeth;
        // Eight tooth discs at 45 degree steps, 8.2 from the centre, are merged with the body
        // disc, and then the centre hole is cut.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            teeth.addEllipse(QPointF(12 + 8.2 * std::cos(a), 12 + 8.2 * std::sin(a)), 2.1, 2.1);
        }
        const QPainterPath body = circle({12, 12}, 7.8).united(teeth).subtracted(circle({12, 12}, 3));
        // fillPath ignores the pen, so the gear has no outline.
        p.fillPath(body, color);
        break;
    }
    case Symbol::photo: {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        QPainterPath hills;
        hills.moveTo(4, 17.5);
        hills.lineTo(9.5, 11.5);
        hills.lineTo(13.5, 15.5);
        hills.lineTo(16, 13);
        hills.lineTo(20, 17.5);
        p.drawPath(hills);
        // The brush is set only after the frame and hills are drawn, so just the small disc is
        // filled.
        p.setBrush(color);
        p.drawEllipse(QPointF(16.2, 8.8), 1.3, 1.3);
        break;
    }
    case Symbol::palette: {
        QPainterPath body;
        body.moveTo(12, 3);
        body.cubicTo(6, 3, 2.5, 7.5, 2.5, 12);
        body.cubicTo(2.5, 17.5, 7, 21, 11.5, 21);
        body.cubicTo(14, 21, 14, 18.5, 13, 17.3);
        body.cubicTo(12, 16, 13, 14.5, 14.7, 14.5);
        body.lineTo(17, 14.5);
        body.cubicTo(19.8, 14.5, 21.5, 12.8, 21.5, 10.5);
        body.cubicTo(21.5, 6, 17.5, 3, 12, 3);
        p.drawPath(body);
        p.setBrush(color);
        // The dots are filled without a pen, so they keep exactly their 1.4 radius.
        p.setPen(Qt::NoPen);
        for (QPointF dot : {QPointF(7.3, 11), QPointF(9.5, 7), QPointF(14, 6.5), QPointF(17.5, 9.5)})
            p.drawEllipse(dot, 1.4, 1.4);
        break;
    }
    case Symbol::sliders:
        for (int i = 0; i < 3; ++i) {
            const double y = 6 + i * 6;
            // Three tracks sit at y 6, 12 and 18; the middle knob is at x 15 and the others at
            // 8.5.
            const double knob = i == 1 ? 15 : 8.5;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.setBrush(color);
            p.drawEllipse(QPointF(knob, y), 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Symbol::textViewfinder:
        drawCorners(p, QRectF(3, 3, 18, 18), 5);
        p.drawLine(QPointF(8, 9), QPointF(16, 9));
        p.drawLine(QPointF(8, 12.5), QPointF(16, 12.5));
        p.drawLine(QPointF(8, 16), QPointF(13, 16));
        break;
    case Symbol::download: {
        QPainterPath tray;
        tray.moveTo(8, 9.5);
        tray.lineTo(5, 9.5);
        tray.lineTo(5, 21);
        tray.lineTo(19, 21);
        tray.lineTo(19, 9.5);
        tray.lineTo(16, 9.5);
        p.drawPath(tray);
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        QPainterPath head;
        head.moveTo(8.5, 11.5);
        head.lineTo(12, 15);
        head.lineTo(15.5, 11.5);
        p.drawPath(head);
        break;
    }
    case Symbol::clockArrow: {
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 150 * 16, -300 * 16);
        QPainterPath head;
        head.moveTo(2.5, 5.5);
        head.lineTo(5.2, 8.4);
        head.lineTo(8.6, 6.2);
        p.drawPath(head);
        QPainterPath hands;
        hands.moveTo(12, 7.5);
        hands.lineTo(12, 12);
        hands.lineTo(15, 14);
        p.drawPath(hands);
        break;
    }
    case Symbol::info:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
        break;
    case Symbol::chevronDown:
    case Symbol::chevronUp: {
        // s flips the shape vertically: for chevronDown the ends sit at y 8.5 and the point at
        // 15.5, and for chevronUp it is the other way round.
        const double s = symbol == Symbol::chevronDown ? 1 : -1;
        QPainterPath path;
        path.moveTo(5, 12 - 3.5 * s);
        path.lineTo(12, 12 + 3.5 * s);
        path.lineTo(19, 12 - 3.5 * s);
        p.setPen(strokePen(color, 2.6));
        p.drawPath(path);
        break;
    }
    case Symbol::checkmark:
        p.setPen(strokePen(color, 2.4));
        p.drawPath(tick(4.5, 6.5, 1.45));
        break;
    case Symbol::checkmarkCircleFill:
        // A smaller tick, at scale 0.96, keeps the cut inside the disc.
        discWithMark(p, tick(7.2, 8, 0.96), color);
        break;
    case Symbol::xmarkCircleFill: {
        QPainterPath cross;
        cross.moveTo(8.5, 8.5);
        cross.lineTo(15.5, 15.5);
        cross.moveTo(15.5, 8.5);
        cross.lineTo(8.5, 15.5);
        discWithMark(p, cross, color);
        break;
    }
    case Symbol::plus:
        p.setPen(strokePen(color, 2.2));
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Symbol::plusCircle:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case Symbol::minusCircleFill: {
        QPainterPath bar;
        bar.moveTo(7.5, 12);
        bar.lineTo(16.5, 12);
        discWithMark(p, bar, color);
        break;
    }
    case Symbol::arrowUp:
    case Symbol::arrowDown: {
        // As with the chevrons, s points the arrow: for arrowDown the shaft runs from y 4 to 20
        // and the head meets it at 20.
        const double s = symbol == Symbol::arrowDown ? 1 : -1;
        p.setPen(strokePen(color, 2.0));
        p.drawLine(QPointF(12, 12 - 8 * s), QPointF(12, 12 + 8 * s));
        QPainterPath head;
        head.moveTo(6, 12 + 2 * s);
        head.lineTo(12, 12 + 8 * s);
        head.lineTo(18, 12 + 2 * s);
        p.drawPath(head);
        break;
    }
    case Symbol::viewfinder:
        drawCorners(p, QRectF(2.5, 2.5, 19, 19), 5.5);
        p.drawRoundedRect(QRectF(6.5, 8, 11, 8.5), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 12.2), 2.2, 2.2);
        p.drawLine(QPointF(10, 8), QPointF(10.8, 6.6));
        p.drawLine(QPointF(10.8, 6.6), QPointF(13.2, 6.6));
        p.drawLine(QPointF(13.2, 6.6), QPointF(14, 8));
        break;
    case Symbol::regionDashed: {
        QPen pen = strokePen(color, 1.8);
        // Flat caps keep each dash at its set length; round caps would stretch every dash into the
        // gaps of the pattern.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({2.2, 1.6});
        p.setPen(pen);
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
        break;
    }
    case Symbol::window:
        p.drawRoundedRect(QRectF(3, 4.5, 18, 15), 2.5, 2.5);
        p.drawLine(QPointF(3, 8.5), QPointF(21, 8.5));
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (double x : {5.8, 8.3, 10.8})
            p.drawEllipse(QPointF(x, 6.5), 0.9, 0.9);
        break;
    case Symbol::screens:
        p.drawRoundedRect(QRectF(7, 3.5, 14, 11), 1.8, 1.8);
        p.drawRoundedRect(QRectF(3, 9.5, 14, 11), 1.8, 1.8);
        break;
    case Symbol::wandAndStars: {
        p.setPen(strokePen(color, 2.0));
        p.drawLine(QPointF(4, 20), QPointF(15, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Each star is four quadratic curves whose control point is the centre, so the sides bow
        // inward between four tips at distance r.
        const auto star = [&p](QPointF c, double r) {
            QPainterPath path;
            path.moveTo(c.x(), c.y() - r);
            path.quadTo(c, QPointF(c.x() + r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() + r));
            path.quadTo(c, QPointF(c.x() - r, c.y()));
            path.quadTo(c, QPointF(c.x(), c.y() - r));
            p.drawPath(path);
        };
        star({17.5, 5}, 3.2);
        star({8.5, 5.5}, 2.2);
        star({19.5, 13.5}, 2.2);
        break;
    }
    case Symbol::keyboard:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12.5), 2.2, 2.2);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Two rows of five keys at 3-unit spacing, then a wider key below them.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col)
                p.drawRoundedRect(QRectF(5 + col * 3, 8.5 + row * 3, 2, 1.9), 0.4, 0.4);
        p.drawRoundedRect(QRectF(8, 14.6, 8, 1.9), 0.4, 0.4);
        break;
    case Symbol::lightbulbFill: {
        QPainterPath bulb;
        bulb.moveTo(9, 16);
        bulb.cubicTo(9, 13.5, 5.5, 12, 5.5, 8.5);
        bulb.cubicTo(5.5, 5, 8.5, 2.5, 12, 2.5);
        bulb.cubicTo(15.5, 2.5, 18.5, 5, 18.5, 8.5);
        bulb.cubicTo(18.5, 12, 15, 13.5, 15, 16);
        // The bulb is filled without its pen; only the two base lines below it are stroked.
        bulb.closeSubpath();
        p.fillPath(bulb, color);
        p.setPen(strokePen(color, 1.8));
        p.drawLine(QPointF(9.5, 18.5), QPointF(14.5, 18.5));
        p.drawLine(QPointF(10.5, 21), QPointF(13.5, 21));
        break;
    }
    case Symbol::meteringCentre:
        drawCorners(p, QRectF(2.5, 2.5, 19, 19), 5.5);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 12), 2, 2);
        break;
    case Symbol::warningTriangleFill: {
        QPainterPath triangle;
        triangle.moveTo(12, 2.5);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        // Uniting the triangle with its own 2.5-wide stroke rounds and widens its corners. The
        // exclamation bar and dot are then cut out together as one area.
        triangle = strokeOf(triangle, 2.5).united(triangle);
        QPainterPath mark;
        mark.moveTo(12, 8.5);
        mark.lineTo(12, 13.5);
        QPainterPath cut = strokeOf(mark, 2.2);
        cut.addEllipse(QPointF(12, 17), 1.3, 1.3);
        p.fillPath(triangle.subtracted(cut), color);
        break;
    }
    case Symbol::clock:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawPolyline(QPolygonF({QPointF(12, 6.5), QPointF(12, 12), QPointF(16, 14)}));
        break;
    case Symbol::calendar:
    case Symbol::calendarClock: {
        // With the clock, the calendar is 4 units narrower, which leaves the lower right for a
        // clock face of radius 5 with its hands.
        const bool clock = symbol == Symbol::calendarClock;
        p.drawRoundedRect(QRectF(3, 4.5, clock ? 14 : 18, 16), 2.5, 2.5);
        p.drawLine(QPointF(3, 9), QPointF(clock ? 17 : 21, 9));
        p.drawLine(QPointF(7.5, 2.5), QPointF(7.5, 6));
        p.drawLine(QPointF(clock ? 12.5 : 16.5, 2.5), QPointF(clock ? 12.5 : 16.5, 6));
        if (clock) {
            // A fully transparent brush gives the face no fill, so the calendar lines under it
            // stay visible.
            p.setBrush(QColor(0, 0, 0, 0));
            p.drawEllipse(QPointF(17.5, 17.5), 5, 5);
            p.drawPolyline(QPolygonF({QPointF(17.5, 15), QPointF(17.5, 17.5), QPointF(19.5, 18.5)}));
        }
        break;
    }
    case Symbol::trayFull:
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(3, 20.5), QPointF(21, 20.5), QPointF(21, 13)}));
        p.drawPolyline(QPolygonF(
            {QPointF(3, 13), QPointF(8, 13), QPointF(9.5, 16), QPointF(14.5, 16), QPointF(16, 13), QPointF(21, 13)}));
        p.drawLine(QPointF(6, 4), QPointF(18, 4));
        p.drawLine(QPointF(5, 8.5), QPointF(19, 8.5));
        break;
    case Symbol::star:
    case Symbol::starFill: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices go clockwise from the top, alternating radius 10 for the tips and 4.4
            // for the inner corners, around a centre at y 12.8.
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 4.4 : 10;
            star << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        }
        // Only starFill gets a brush; star draws the outline alone.
        if (symbol == Symbol::starFill)
            p.setBrush(color);
        p.drawPolygon(star);
        break;
    }
    case Symbol::docOnDoc:
        p.drawRoundedRect(QRectF(8, 7, 12, 15), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(4, 17), QPointF(4, 2.5), QPointF(14.5, 2.5), QPointF(15.5, 4)}));
        break;
    case Symbol::pencil: {
        QPainterPath pen;
        pen.moveTo(4, 20);
        pen.lineTo(5, 15.5);
        pen.lineTo(16, 4.5);
        pen.lineTo(19.5, 8);
        pen.lineTo(8.5, 19);
        pen.closeSubpath();
        p.drawPath(pen);
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    }
    case Symbol::folder: {
        QPainterPath folder;
        folder.moveTo(2.5, 19.5);
        folder.lineTo(2.5, 5);
        folder.lineTo(9, 5);
        folder.lineTo(11, 7.5);
        folder.lineTo(21.5, 7.5);
        folder.lineTo(21.5, 19.5);
        folder.closeSubpath();
        p.drawPath(folder);
        p.drawLine(QPointF(2.5, 10.5), QPointF(21.5, 10.5));
        break;
    }
    case Symbol::trash:
        p.drawLine(QPointF(3.5, 6), QPointF(20.5, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)}));
        p.drawPolyline(QPolygonF({QPointF(5.5, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18.5, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Symbol::circle:
        p.drawEllipse(QPointF(12, 12), 10, 10);
        break;
    case Symbol::crop:
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 18), QPointF(22, 18)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(18, 6), QPointF(18, 22)}));
        break;
    case Symbol::arrowUpDown:
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawPolyline(QPolygonF({QPointF(7.5, 7.5), QPointF(12, 3), QPointF(16.5, 7.5)}));
        p.drawPolyline(QPolygonF({QPointF(7.5, 16.5), QPointF(12, 21), QPointF(16.5, 16.5)}));
        break;
    }
}

} // namespace

void drawFitted(QPainter &painter, const QRectF &box, double grid, const std::function<void(QPainter &)> &paint)
{
    // The box's shorter side keeps the symbol square: a 40 by 24 box gives side 24, an origin at
    // (8, 0) and scale 1, centring the square horizontally. save() and restore() keep the
    // translation, scale, antialiasing and any pen or brush set by paint from reaching the caller.
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / grid, side / grid);
    paint(painter);
    painter.restore();
}

QIcon iconOf(int size, const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QIcon result;
    // Paints the same size-by-size box at ratios 1 and 2: size 16 gives pixmaps of 16 and 32
    // pixels that both measure 16 in logical units, and QIcon picks the one that matches the
    // screen.
    for (double ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // The fill comes first, since a new QPixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

void draw(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color)
{
    drawFitted(painter, box, grid, [&](QPainter &onGrid) { drawOnGrid(onGrid, symbol, color); });
}

QIcon icon(Symbol symbol, const QColor &color, int size)
{
    // icon() thus runs iconOf, draw, drawFitted and drawOnGrid in turn, once for each pixel ratio.
    return iconOf(size, [&](QPainter &painter, const QRectF &box) { draw(painter, symbol, box, color); });
}

} // namespace framelark::Symbols
