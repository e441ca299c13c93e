/*
 * Draws a translucent white capsule with centred white text; while hovered, the capsule grows by 5
 * percent and the text by one pixel. The widget's fixed size, taken from sizeHint at construction,
 * leaves 6 pixels of width and 2 of height around the capsule so the grown shape still fits. Enter
 * and leave events flip the hover flag and repaint.
 */
#include "thumbnail/PillButton.h"

#include <QPainter>

namespace framelark {

namespace {

// sizeHint and paintEvent share this font, so the measured width matches the text drawn at rest.
QFont pillFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

PillButton::PillButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The size is fixed once from the title; a later setText keeps this size.
    setFixedSize(sizeHint());
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(pillFont(font()));
    // Room around the capsule for the grown look while hovered.
    return QSize(metrics.horizontalAdvance(text()) + 28 + 6, metrics.height() + 12 + 2);
}

void PillButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF full = QRectF(rect());
    const double scale = m_hovered ? 1.05 : 1.0;
    // In the 94 by 30 example the capsule is 88 by 28 at rest and 92.4 by 29.4 when hovered, still
    // inside the widget.
    const QSizeF capsule((full.width() - 6) * scale, (full.height() - 2) * scale);
    const QRectF body(full.center().x() - capsule.width() / 2, full.center().y() - capsule.height() / 2,
        capsule.width(), capsule.height());
    const double radius = body.height() / 2;
    // Fill alpha is 64 when hovered or pressed and 26 otherwise.
    p.setBrush(QColor(255, 255, 255, m_hovered || isDown() ? 64 : 26));
    p.setPen(QPen(QColor(255, 255, 255, 153), 1));
    // Inset by half a pixel so the 1-pixel outline lies on pixel centres inside the body.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QFont font = pillFont(this->font());
    if (m_hovered)
        font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(body, Qt::AlignCenter, text());
}

} // namespace framelark
