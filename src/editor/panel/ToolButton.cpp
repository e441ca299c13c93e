/*
 * A palette button for one tool that paints its own rounded background and icon. The palette sets
 * its selection through setSelected, and enter and leave events track hovering; each change asks
 * for a repaint, and paintEvent reads both flags.
 */
#include "editor/panel/ToolButton.h"

#include "core/Color.h"
#include "editor/panel/PaletteGlyphs.h"
#include "settings/ButtonFocus.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

ToolButton::ToolButton(ToolType tool, int size, QWidget *parent)
    : QAbstractButton(parent)
    , m_tool(tool)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setToolTip(helpTag(tool));
    setAccessibleName(displayName(tool));
    ButtonFocus::makeReachable(this);
}

QString ToolButton::helpTag(ToolType tool)
{
    // Joins the tool's display name with its key in upper case, so a key of "v" shows as "(V)".
    return QStringLiteral("%1 (%2)").arg(displayName(tool), keyEquivalent(tool).toUpper());
}

void ToolButton::setSelected(bool selected)
{
    // Skips the repaint when nothing changes, since the palette calls this on every button at each
    // refresh.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ToolButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // Selection wins over hover; with neither, the button gets no fill and the strip shows
    // through.
    if (m_selected)
        p.fillPath(shape, Color::selectionAccent().toQColor());
    else if (m_hovering)
        p.fillPath(shape, QColor(255, 255, 255, 31));
    QColor ink(Qt::white);
    // Unselected icons are drawn at 85% opacity, selected ones in full white.
    if (!m_selected)
        ink.setAlphaF(0.85f);
    // Images 15 px, the two symbol tools 13 px, whatever the button's size.
    const double side = traits(m_tool).symbolIcon ? 14 : 15;
    PaletteGlyphs::draw(p, traits(m_tool).icon, QRectF((width() - side) / 2, (height() - side) / 2, side, side), ink);
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 6);
}

} // namespace framelark
