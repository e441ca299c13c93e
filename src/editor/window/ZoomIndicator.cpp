/*
 * Shows a rounded zoom-percentage badge that fades in on each show() call and fades out once
 * visibleMs passes with no further call. One property animation drives the opacity effect in both
 * directions. m_fading tells its finished handler which way the run went, so only a completed
 * fade-out hides the widget.
 */
#include "editor/window/ZoomIndicator.h"

#include "editor/window/EditorZoom.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace framelark {

ZoomIndicator::ZoomIndicator(QWidget *parent)
    : QWidget(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    // Pointer events pass through the badge to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(m_opacity);
    QFont badgeFont = font();
    badgeFont.setPixelSize(12);
    badgeFont.setWeight(QFont::Medium);
    setFont(badgeFont);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(visibleMs);
    // Fading from the current opacity means an unfinished fade-in fades out without a jump.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_fading = true;
        m_fade->stop();
        m_fade->setDuration(300);
        m_fade->setEasingCurve(QEasingCurve::OutQuad);
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(0.0);
        m_fade->start();
    });
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        // A completed fade-in also emits finished and must leave the badge up.
        if (m_fading)
            hide();
    });
    hide();
}

void ZoomIndicator::show(double scale)
{
    m_text = EditorZoom::percentText(scale);
    m_fading = false;
    m_fade->stop();
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::InQuad);
    // A visible badge resumes from its current opacity instead of flashing back to zero.
    m_fade->setStartValue(isVisible() ? m_opacity->opacity() : 0.0);
    m_fade->setEndValue(1.0);
    resize(sizeHint());
    QWidget::show();
    raise();
    m_fade->start();
    m_hideTimer.start();
    update();
}

QSize ZoomIndicator::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measured against "100%" while no text is set yet; the badge gets 16 pixels of width and 8 of
    // height beyond the text.
    return {metrics.horizontalAdvance(m_text.isEmpty() ? QStringLiteral("100%") : m_text) + 16, metrics.height() + 8};
}

void ZoomIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel outline inside the widget instead of clipping it.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.85);
    painter.fillPath(shape, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.15);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace framelark
