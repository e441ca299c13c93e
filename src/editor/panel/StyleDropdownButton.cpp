/*
 * Draws the style chip and sizes it from the same pieces: swatch, glyph, value text and chevron,
 * placed left to right with fixed gaps. Members choose what the chip shows through setChip(). They
 * build a popover with makePopover(), fill it, then call showPopover(). The popover is parented to
 * the chip and deleted on close, and it is held by a QPointer that goes null when the popover is
 * deleted.
 */
#include "editor/panel/StyleDropdownButton.h"

#include "editor/panel/PanelStyle.h"
#include "settings/ButtonFocus.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace framelark {

namespace {

constexpr int chipHeight = 28;
constexpr int horizontalPadding = 8;
constexpr int itemGap = 3;
constexpr int glyphSize = 13;
constexpr int chevronSize = 7;
constexpr int swatchSize = 12;

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

bool colorsMatch(const Color &bound, const Color &preset)
{
    const auto close = [](double a, double b) { return std::fabs(a - b) < 0.01; };
    return close(bound.red, preset.red) && close(bound.green, preset.green) && close(bound.blue, preset.blue);
}

qint64 wholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Values beyond qint64's range are clamped before the cast, because converting an out-of-range
    // double to an integer is undefined behaviour. NaN and the infinities give 0.
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

QString percentText(double fraction)
{
    return QString::number(wholeNumber(fraction * 100)) + QLatin1Char('%');
}

StyleDropdownButton::StyleDropdownButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedHeight(chipHeight);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keys where they were (the text being typed, the
    // canvas); Tab still reaches the chip.
    ButtonFocus::makeReachable(this, Qt::TabFocus);
    setFont(PanelStyle::font(font(), 10, QFont::Medium));
}

void StyleDropdownButton::setChip(const Chip &chip)
{
    // An unchanged chip costs no relayout or repaint. updateGeometry is needed because sizeHint
    // depends on the chip.
    if (m_chip == chip)
        return;
    m_chip = chip;
    updateGeometry();
    update();
}

QSize StyleDropdownButton::sizeHint() const
{
    int width = 0;
    int items = 0;
    const auto add = [&](int w) {
        width += w;
        ++items;
    };
    if (m_chip.swatch)
        add(swatchSize);
    if (m_chip.glyph)
        add(glyphSize);
    if (!m_chip.valueText.isEmpty())
        add(fontMetrics().horizontalAdvance(m_chip.valueText));
    if (m_chip.chevron)
        add(chevronSize);
    // Example: a glyph, a 20 px value text and a chevron give 16 + 13 + 20 + 7 + two gaps of 3 =
    // 62. An empty chip still gets the 16 px of padding.
    return {2 * horizontalPadding + width + std::max(0, items - 1) * itemGap, chipHeight};
}

QPoint StyleDropdownButton::popupPosition(QSize popupSize) const
{
    // The popup opens four pixels below the chip. With a 60 px chip and a 120 px popup, the
    // popup's left edge lands 30 px left of the chip's left edge.
    const QPoint below = mapToGlobal(QPoint(width() / 2, height() + 4));
    return {below.x() - popupSize.width() / 2, below.y()};
}

QVBoxLayout *StyleDropdownButton::makePopover(int margins, int spacing)
{
    closePopover();
    auto *popover = new QFrame(this, Qt::Popup);
    // Closing deletes the frame, which nulls m_popover. Qt::Popup closes the frame on a click
    // outside it, and WA_NoMouseReplay keeps that click from being delivered again to the widget
    // under it.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setAttribute(Qt::WA_NoMouseReplay);
    popover->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(margins, margins, margins, margins);
    column->setSpacing(spacing);
    m_popover = popover;
    return column;
}

void StyleDropdownButton::showPopover()
{
    if (!m_popover)
        return;
    // The popover is sized before it is placed, because popupPosition centres on its final size.
    m_popover->adjustSize();
    m_popover->move(popupPosition(m_popover->size()));
    m_popover->show();
}

void StyleDropdownButton::closePopover()
{
    if (m_popover)
        m_popover->close();
}

void StyleDropdownButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The background alpha is 0.16 when pressed, 0.12 when hovered and 0.08 otherwise. The pieces
    // below follow sizeHint's order and widths, so the drawing fills exactly the hinted width.
    p.fillPath(shape, white(isDown() ? 0.16 : underMouse() ? 0.12 : 0.08));
    double x = horizontalPadding;
    const double middle = height() / 2.0;
    const auto advance = [&](double w) { x += w + itemGap; };
    if (m_chip.swatch) {
        const QRectF circle(x, middle - swatchSize / 2.0, swatchSize, swatchSize);
        p.setBrush(m_chip.swatch->toQColor());
        p.setPen(QPen(white(0.3), 0.5));
        p.drawEllipse(circle);
        advance(swatchSize);
    }
    if (m_chip.glyph) {
        PaletteGlyphs::draw(p, *m_chip.glyph, QRectF(x, middle - glyphSize / 2.0, glyphSize, glyphSize), white(0.85));
        advance(glyphSize);
    }
    if (!m_chip.valueText.isEmpty()) {
        const int w = fontMetrics().horizontalAdvance(m_chip.valueText);
        p.setPen(white(0.85));
        p.drawText(QRectF(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, m_chip.valueText);
        advance(w);
    }
    if (m_chip.chevron)
        PaletteGlyphs::draw(p, PaletteGlyph::chevronDown,
            QRectF(x, middle - chevronSize / 2.0, chevronSize, chevronSize), white(0.5));
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 6);
}

} // namespace framelark
