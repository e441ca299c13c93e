/*
 * Draws each palette glyph as vector shapes on a 16 × 16 grid in one colour, and lets Symbols fit
 * that grid into any box or icon size. draw hands drawOnGrid to Symbols::drawFitted with a grid of
 * 16; icon renders draw into an icon of the requested size. Most glyphs are outlined with a 1.5 px
 * round pen. Filled parts switch to no pen with the colour as brush, and a 1.1 px pen serves finer
 * details.
 */
#include "editor/panel/PaletteGlyphs.h"

#include "settings/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace framelark::PaletteGlyphs {

namespace {

// An arrow head at `tip` pointing along (dx, dy), in unit coordinates.
QPainterPath head(QPointF tip, QPointF direction, double size)
{
    // Dividing by the length makes size a distance in grid units whatever the vector's length; {1,
    // -1} has length √2, so u is about (0.707, -0.707).
    const double length = std::hypot(direction.x(), direction.y());
    const QPointF u(direction.x() / length, direction.y() / length);
    // n is u turned a quarter turn. The two wings sit size back along u and 0.6 × size to either
    // side, forming an open V that is stroked, not filled. For tip (14, 8), direction (1, 0) and
    // size 4.5 the wings land at (9.5, 10.7) and (9.5, 5.3).
    const QPointF n(-u.y(), u.x());
    QPainterPath path;
    path.moveTo(tip - u * size + n * size * 0.6);
    path.lineTo(tip);
    path.lineTo(tip - u * size - n * size * 0.6);
    return path;
}

// Glyphs are drawn on a 16 x 16 grid.
void drawOnGrid(QPainter &painter, PaletteGlyph glyph, const QColor &color)
{
    const QPen stroke(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen thin(color, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(stroke);
    // Each glyph starts with no brush, so outlines stay hollow unless its case sets a fill.
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PaletteGlyph::toolSelect: {
        QPainterPath pointer;
        pointer.moveTo(3.5, 2);
        pointer.lineTo(3.5, 13.5);
        pointer.lineTo(6.5, 10.5);
        pointer.lineTo(8.8, 14.5);
        pointer.lineTo(10.6, 13.6);
        pointer.lineTo(8.4, 9.6);
        pointer.lineTo(12.6, 9.6);
        pointer.closeSubpath();
        // The pointer is filled and then traced with the thin pen, keeping its edge crisp without
        // thickening it.
        painter.setBrush(color);
        painter.setPen(thin);
        painter.drawPath(pointer);
        break;
    }
    case PaletteGlyph::toolObfuscate:
        painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A checkerboard inside the rounded frame: 3-unit squares where row plus column is even,
        // so 5 of the 9 cells from 3.5 to 12.5 are filled.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if ((r + c) % 2 == 0)
                    painter.drawRect(QRectF(3.5 + c * 3, 3.5 + r * 3, 3, 3));
        break;
    case PaletteGlyph::toolHighlight: {
        QPainterPath pen;
        pen.moveTo(10, 2);
        pen.lineTo(14, 6);
        pen.lineTo(7, 13);
        pen.lineTo(3, 9);
        pen.closeSubpath();
        painter.drawPath(pen);
        // These two lines from the body's lower-left corner draw its tip.
        painter.drawLine(QPointF(3, 9), QPointF(1.5, 14.5));
        painter.drawLine(QPointF(1.5, 14.5), QPointF(7, 13));
        break;
    }
    case PaletteGlyph::toolSpotlight:
        painter.drawEllipse(QRectF(4, 4, 8, 8));
        for (int i = 0; i < 8; ++i) {
            // Eight rays, one every 45°, run from radius 5.5 to 7 around (8, 8), clear of the
            // 4-unit circle.
            const double a = i * M_PI / 4;
            painter.drawLine(QPointF(8 + 5.5 * std::cos(a), 8 + 5.5 * std::sin(a)),
                QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
        }
        break;
    case PaletteGlyph::toolArrow:
        painter.drawLine(QPointF(3, 13), QPointF(13, 3));
        // The head sits on the upper-right end of the diagonal, pointing along it.
        painter.drawPath(head({13, 3}, {1, -1}, 5));
        break;
    case PaletteGlyph::toolRectangle:
        painter.drawRoundedRect(QRectF(2, 3.5, 12, 9), 1, 1);
        break;
    case PaletteGlyph::toolEllipse:
        painter.drawEllipse(QRectF(1.5, 3, 13, 10));
        break;
    case PaletteGlyph::toolLine:
        painter.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        break;
    case PaletteGlyph::numberCircle: {
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont f = painter.font();
        f.setPixelSize(9);
        f.setBold(true);
        painter.setFont(f);
        painter.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("1"));
        break;
    }
    case PaletteGlyph::textFormat:
    // The two text glyphs share one layout; textFormat uses larger letters (13 and 10 px) than
    // textFormatSize (12 and 8 px).
    case PaletteGlyph::textFormatSize: {
        QFont f = painter.font();
        f.setPixelSize(glyph == PaletteGlyph::textFormat ? 13 : 12);
        f.setBold(true);
        painter.setFont(f);
        // The capital fills the left 10 units; the small letter's box starts at x 8 and overlaps
        // it slightly.
        painter.drawText(QRectF(0, 0, 10, 16), Qt::AlignCenter, QStringLiteral("A"));
        f.setPixelSize(glyph == PaletteGlyph::textFormat ? 10 : 8);
        painter.setFont(f);
        painter.drawText(QRectF(8, 3, 8, 13), Qt::AlignCenter, QStringLiteral("a"));
        break;
    }
    case PaletteGlyph::trash:
        painter.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
        painter.drawLine(QPointF(6, 4), QPointF(6.5, 2));
        painter.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
        painter.drawLine(QPointF(9.5, 2), QPointF(10, 4));
        painter.drawRoundedRect(QRectF(4, 4, 8, 10), 1.5, 1.5);
        painter.setPen(thin);
        painter.drawLine(QPointF(6.7, 6.5), QPointF(6.7, 11.5));
        painter.drawLine(QPointF(9.3, 6.5), QPointF(9.3, 11.5));
        break;
    case PaletteGlyph::shieldCheckered:
    // Both share the shield outline. The checkered one fills two diagonal squares; the lock one
    // fills a body and strokes a shackle above it.
    case PaletteGlyph::lockShield: {
        QPainterPath shield;
        shield.moveTo(8, 1.5);
        shield.lineTo(14, 3.5);
        shield.cubicTo(14, 10, 11, 13, 8, 14.8);
        shield.cubicTo(5, 13, 2, 10, 2, 3.5);
        shield.closeSubpath();
        painter.drawPath(shield);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        if (glyph == PaletteGlyph::shieldCheckered) {
            painter.drawRect(QRectF(5, 4.5, 3, 3.5));
            painter.drawRect(QRectF(8, 8, 3, 3.5));
        } else {
            painter.drawRoundedRect(QRectF(5.5, 7.5, 5, 4), 0.8, 0.8);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(thin);
            // Qt arc angles count sixteenths of a degree, so 0 to 180 × 16 is the upper half of
            // the ellipse.
            painter.drawArc(QRectF(6.5, 5, 3, 4.5), 0, 180 * 16);
        }
        break;
    }
    case PaletteGlyph::lineWeight:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Three bars 1, 2 and 3 units thick, each rounded by half its thickness.
        painter.drawRoundedRect(QRectF(2, 3, 12, 1), 0.5, 0.5);
        painter.drawRoundedRect(QRectF(2, 6.5, 12, 2), 1, 1);
        painter.drawRoundedRect(QRectF(2, 11, 12, 3), 1.5, 1.5);
        break;
    case PaletteGlyph::arrowRight:
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        painter.drawPath(head({14, 8}, {1, 0}, 4.5));
        break;
    case PaletteGlyph::arrowRightCircleFill: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath disc;
        disc.addEllipse(QRectF(1, 1, 14, 14));
        QPainterPath arrow;
        arrow.moveTo(4, 7);
        arrow.lineTo(8.5, 7);
        arrow.lineTo(8.5, 4.5);
        arrow.lineTo(12.5, 8);
        arrow.lineTo(8.5, 11.5);
        arrow.lineTo(8.5, 9);
        arrow.lineTo(4, 9);
        arrow.closeSubpath();
        // The arrow is cut out of the disc, so it shows whatever lies behind the glyph instead of
        // a second colour.
        painter.drawPath(disc.subtracted(arrow));
        break;
    }
    case PaletteGlyph::arrowTurnDownRight: {
        QPainterPath bend;
        bend.moveTo(3, 2.5);
        bend.lineTo(3, 7);
        bend.cubicTo(3, 10, 5, 11, 8, 11);
        bend.lineTo(13.5, 11);
        painter.drawPath(bend);
        painter.drawPath(head({13.5, 11}, {1, 0}, 4));
        break;
    }
    case PaletteGlyph::arrowLeftRight:
        painter.drawLine(QPointF(2, 8), QPointF(14, 8));
        painter.drawPath(head({14, 8}, {1, 0}, 4));
        painter.drawPath(head({2, 8}, {-1, 0}, 4));
        break;
    case PaletteGlyph::dropHalfFull: {
        QPainterPath drop;
        drop.moveTo(8, 1.5);
        drop.cubicTo(11, 5.5, 13, 8, 13, 10);
        drop.cubicTo(13, 13, 10.8, 14.8, 8, 14.8);
        drop.cubicTo(5.2, 14.8, 3, 13, 3, 10);
        drop.cubicTo(3, 8, 5, 5.5, 8, 1.5);
        painter.drawPath(drop);
        QPainterPath half;
        half.addRect(QRectF(8, 0, 8, 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The drop is outlined whole, then only its part right of x 8 is filled.
        painter.drawPath(drop.intersected(half));
        break;
    }
    case PaletteGlyph::squareGrid:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A 3 × 3 grid of 3.8-unit squares every 4.6 units; the last column spans 10.7 to 14.5.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                painter.drawRoundedRect(QRectF(1.5 + c * 4.6, 1.5 + r * 4.6, 3.8, 3.8), 0.6, 0.6);
        break;
    case PaletteGlyph::rectangleFill:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
        break;
    case PaletteGlyph::sliders:
        for (int i = 0; i < 3; ++i) {
            // Three tracks at y 3.5, 8 and 12.5, each with its knob at a different point along it.
            const double y = 3.5 + i * 4.5;
            painter.drawLine(QPointF(2, y), QPointF(14, y));
        }
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(10.5, 3.5), 2, 2);
        painter.drawEllipse(QPointF(5.5, 8), 2, 2);
        painter.drawEllipse(QPointF(9, 12.5), 2, 2);
        break;
    case PaletteGlyph::circleLeftHalfFilled:
    case PaletteGlyph::circleBottomHalfFilled: {
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        QPainterPath disc;
        disc.addEllipse(QRectF(2, 2, 12, 12));
        QPainterPath half;
        // The half kept is x below 8 for the left variant and y from 8 down for the bottom one,
        // intersected with the disc.
        half.addRect(glyph == PaletteGlyph::circleLeftHalfFilled ? QRectF(0, 0, 8, 16) : QRectF(0, 8, 16, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(disc.intersected(half));
        break;
    }
    case PaletteGlyph::circle:
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        break;
    case PaletteGlyph::cornerHandles:
        painter.drawRoundedRect(QRectF(3, 3, 10, 10), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Square handles 3.2 units wide are centred on each corner of the rounded frame.
        for (QPointF corner : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13)})
            painter.drawRect(QRectF(corner.x() - 1.6, corner.y() - 1.6, 3.2, 3.2));
        break;
    case PaletteGlyph::paintPalette: {
        QPainterPath board;
        board.moveTo(8, 1.5);
        board.cubicTo(12.5, 1.5, 14.5, 4.5, 14.5, 7.5);
        board.cubicTo(14.5, 10, 12.5, 10.5, 11, 10.5);
        board.cubicTo(9.5, 10.5, 9.5, 12, 10, 13);
        board.cubicTo(10.5, 14.2, 9.5, 14.5, 8, 14.5);
        board.cubicTo(4, 14.5, 1.5, 11.5, 1.5, 8);
        board.cubicTo(1.5, 4.5, 4, 1.5, 8, 1.5);
        painter.drawPath(board);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (QPointF dot : {QPointF(5, 6), QPointF(8, 4.3), QPointF(11, 5.5), QPointF(4.8, 9.5)})
            painter.drawEllipse(dot, 1.1, 1.1);
        break;
    }
    case PaletteGlyph::chevronDown: {
        QPainterPath v;
        v.moveTo(3, 5.5);
        v.lineTo(8, 10.5);
        v.lineTo(13, 5.5);
        // The chevron alone uses a heavier 2.2 pen.
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(v);
        break;
    }
    }
}

} // namespace

void draw(QPainter &painter, PaletteGlyph glyph, const QRectF &box, const QColor &color)
{
    // The glyph's colour and kind are captured by reference for the one synchronous call.
    Symbols::drawFitted(painter, box, 16.0, [&](QPainter &onGrid) { drawOnGrid(onGrid, glyph, color); });
}

QIcon icon(PaletteGlyph glyph, const QColor &color, int size)
{
    // icon goes through draw, so icons and directly painted glyphs come out alike at every size.
    return Symbols::iconOf(size, [&](QPainter &painter, const QRectF &box) { draw(painter, glyph, box, color); });
}

} // namespace framelark::PaletteGlyphs
