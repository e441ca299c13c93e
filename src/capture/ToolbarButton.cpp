/*
 * Draws a quick-toolbar button by hand. sizeHint and paintEvent use the same padding, glyph size
 * and label font, so the painted layout fills exactly the size the button asks for. The enter and
 * leave events set the hover flag and repaint, so the colour functions pick their hover values.
 */
#include "capture/ToolbarButton.h"

#include "core/OverlayGlyphs.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {
// Logical pixels: glyph square, gap between glyph and caption, and side and top/bottom padding.
constexpr int glyphSize = 13;
constexpr int spacing = 4;
constexpr int paddingX = 10;
constexpr int paddingY = 6;
} // namespace

ToolbarButton::ToolbarButton(Glyph glyph, const QString &label, bool isPrimary, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_isPrimary(isPrimary)
{
    setText(label);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // A click on the button never takes the keyboard focus from whatever holds it.
    setFocusPolicy(Qt::NoFocus);
}

QFont ToolbarButton::labelFont() const
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize ToolbarButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A caption 40 pixels wide gives 10 + 13 + 4 + 40 + 10 = 77.
    const int width = paddingX + glyphSize + spacing + metrics.horizontalAdvance(text()) + paddingX;
    // The row is as tall as the taller of glyph and text line; a 15-pixel line gives 6 + 15 + 6 =
    // 27.
    const int height = paddingY + std::max(glyphSize, metrics.height()) + paddingY;
    return {width, height};
}

QColor ToolbarButton::backgroundColor() const
{
    if (m_isPrimary) {
        QColor accent = palette().color(QPalette::Highlight);
        // Hovering makes the accent slightly see-through.
        accent.setAlphaF(m_isHovered ? 0.9f : 1.0f);
        return accent;
    }
    QColor secondary(160, 160, 165);
    // Hovering raises the grey's opacity from 0.2 to 0.3.
    secondary.setAlphaF(m_isHovered ? 0.3f : 0.2f);
    return secondary;
}

QColor ToolbarButton::contentColor() const
{
    // The bar is dark, so the content of a plain button is light.
    return m_isPrimary ? QColor(Qt::white) : QColor(235, 235, 240);
}

void ToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, backgroundColor());
    const QColor content = contentColor();
    const QFontMetrics metrics(labelFont());
    // The glyph sits at the left padding, centred vertically.
    const QRectF glyphBox(paddingX, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    switch (m_glyph) {
    case Glyph::camera:
        OverlayGlyphs::drawCamera(painter, glyphBox, content);
        break;
    case Glyph::timer:
        OverlayGlyphs::drawTimer(painter, glyphBox, content);
        break;
    case Glyph::cross:
        OverlayGlyphs::drawCross(painter, glyphBox, content);
        break;
    }
    painter.setFont(labelFont());
    painter.setPen(content);
    // The caption gets the width left after the glyph and the gap.
    const QRectF textBox(glyphBox.right() + spacing, 0, width() - glyphBox.right() - spacing, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
}

void ToolbarButton::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    // Repaints so that backgroundColor's hover value shows.
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarButton::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace framelark
