/*
 * Paints one alignment cell: a rounded square, tinted and outlined in the accent colour when
 * selected, with a dot placed by reading the alignment's enum position as a 3 x 3 grid. Selection
 * is set from outside, and the cell repaints only when it changes.
 */
#include "editor/panel/AlignmentButton.h"

#include "core/Color.h"
#include "settings/ButtonFocus.h"
#include "settings/PageStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {

// Cell side, dot diameter, and the gap between the square's edge and the dot, in pixels.
constexpr double side = 24;
constexpr double dot = 5;
constexpr double inset = 4;

} // namespace

AlignmentButton::AlignmentButton(ImageAlignment alignment, QWidget *parent)
    : QAbstractButton(parent)
    , m_alignment(alignment)
{
    setFixedSize(int(side), int(side));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(rawValue(alignment));
    ButtonFocus::makeReachable(this);
}

void AlignmentButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QPointF AlignmentButton::dotCenter() const
{
    // The enum order is read row by row. Index 5 gives column 2 and row 1, so the dot sits at
    // (17.5, 12), because low is 6.5, the middle is 12 and high is 17.5.
    const int index = int(m_alignment);
    const int column = index % 3;
    const int row = index / 3;
    const double low = inset + dot / 2;
    const double high = side - inset - dot / 2;
    const auto place = [&](int i) { return i == 0 ? low : i == 1 ? side / 2 : high; };
    return {place(column), place(row)};
}

void AlignmentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Color::selectionAccent().toQColor();
    // Inset by half a pixel so the 1 px outline falls on whole pixels and is not cut at the edges.
    const QRectF box(0.5, 0.5, side - 1, side - 1);
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    if (m_selected) {
        QColor fill = accent;
        // A light tint, so the dot stays visible over the fill.
        fill.setAlphaF(0.15f);
        p.fillPath(shape, fill);
    }
    p.setPen(QPen(m_selected ? accent : PageStyle::secondaryFill(palette(), 0.3), 1));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? accent : PageStyle::textColor(palette(), PageStyle::Tone::secondary));
    const QPointF c = dotCenter();
    p.drawEllipse(QRectF(c.x() - dot / 2, c.y() - dot / 2, dot, dot));
    // The focus ring is drawn last, over the cell.
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 4);
}

} // namespace framelark
