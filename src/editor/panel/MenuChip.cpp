/*
 * Paints a tool button as a quiet rounded chip with its text on the left and a chevron on the
 * right, and sizes it from its 12 px font. Menu opening is left to QToolButton's instant popup
 * mode.
 */
#include "editor/panel/MenuChip.h"

#include "editor/panel/PanelStyle.h"
#include "settings/ButtonFocus.h"
#include "settings/PageStyle.h"
#include "settings/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {

constexpr int chevron = 10;
constexpr int gap = 6;

} // namespace

MenuChip::MenuChip(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setFont(PanelStyle::font(font(), 12));
    setCursor(Qt::PointingHandCursor);
    ButtonFocus::makeReachable(this, Qt::TabFocus);
}

QSize MenuChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width is 12 px padding, text, a 6 px gap, the 10 px chevron and 12 px padding; a 40 px text
    // gives 80 px. Height is the font height plus 6 px above and below.
    return {12 + metrics.horizontalAdvance(text()) + gap + chevron + 12, metrics.height() + 12};
}

void MenuChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The fill darkens from 0.12 to 0.2 while the button is held down.
    p.fillPath(shape, PageStyle::secondaryFill(palette(), isDown() ? 0.2 : 0.12));
    const QColor ink = PageStyle::textColor(palette(), PageStyle::Tone::primary);
    p.setPen(ink);
    // The text box ends where the gap before the chevron begins, 28 px short of the right edge.
    const QRect textBox = rect().adjusted(12, 0, -(12 + gap + chevron), 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF mark(width() - 12 - chevron, (height() - chevron) / 2.0, chevron, chevron);
    Symbols::draw(p, Symbol::chevronDown, mark, ink);
    // The focus ring goes on last, over the fill and the text.
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 6);
}

} // namespace framelark
