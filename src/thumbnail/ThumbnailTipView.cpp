/*
 * Draws the tip bubble: a dark rounded background, a hand drawn as a path at the left,
 * word-wrapped text in the middle and a close button at the right. One text rectangle, computed
 * from the width, sets both the height the layout asks for and where the text is painted, so the
 * two stay in step. The lifetime timer starts when the tip is first shown, and either the timer or
 * the button leads to dismiss, which acts once.
 */
#include "thumbnail/ThumbnailTipView.h"

#include "thumbnail/CornerButton.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

namespace {

constexpr int padding = 8;
constexpr int iconSize = 14;

// A fixed 11 px size over the widget's font, used both for measuring and for painting so they
// agree.
QFont tipFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(11);
    return font;
}

} // namespace

ThumbnailTipView::ThumbnailTipView(const QString &message, QWidget *parent, int lifetimeMs)
    : QWidget(parent)
    , m_text(message)
{
    setAccessibleName(message);
    m_closeButton = new CornerButton(CornerButton::Glyph::close, QStringLiteral("Dismiss tip"), this);
    connect(m_closeButton, &QAbstractButton::clicked, this, &ThumbnailTipView::dismiss);
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetimeMs);
    connect(&m_lifetime, &QTimer::timeout, this, &ThumbnailTipView::dismiss);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ThumbnailTipView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A hide and show while the countdown runs does not restart it, and after dismissal nothing
    // starts it again.
    if (!m_dismissed && !m_lifetime.isActive())
        m_lifetime.start();
}

void ThumbnailTipView::dismiss()
{
    // Guards against the timer and the button both firing, so onDismiss runs at most once.
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_lifetime.stop();
    hide();
    if (onDismiss)
        onDismiss();
}

QRectF ThumbnailTipView::textRect(int width) const
{
    // Text starts after the icon plus a 6 px gap; on the right, 22 px are left for the close
    // button and 4 more as a gap. At width 200: left 28, right 166, so the text is 138 px wide.
    const double left = padding + iconSize + 6;
    const double right = width - padding - 22 - 4;
    const QFontMetricsF metrics(tipFont(font()));
    // The 1000 px height is only a ceiling for measuring the wrapped text.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, right - left, 1000), Qt::TextWordWrap, m_text);
    // At least 22 px tall, the button's height, so a one-line tip still holds the button.
    return QRectF(left, padding, right - left, std::max(bounds.height(), 22.0));
}

int ThumbnailTipView::heightForWidth(int width) const
{
    // Text height rounded up plus padding above and below: a single line shorter than 22 px gives
    // 22 + 16 = 38.
    return int(std::ceil(textRect(width).height())) + 2 * padding;
}

QSize ThumbnailTipView::sizeHint() const
{
    return {200, heightForWidth(200)};
}

void ThumbnailTipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // x = width - 8 - 22 + 4 sets the button 4 px into the right padding; it is centred vertically
    // as 22 px tall.
    m_closeButton->move(width() - padding - 22 + 4, (height() - 22) / 2);
}

void ThumbnailTipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34, 235));
    p.drawRoundedRect(QRectF(rect()), 8, 8);

    // A pointing hand: a palm with a raised finger.
    const QRectF icon(padding, (height() - iconSize) / 2.0, iconSize, iconSize);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath hand;
    hand.moveTo(icon.left() + 5, icon.top() + 8);
    hand.lineTo(icon.left() + 5, icon.top() + 1.5);
    // A half circle from 180 to 0 degrees rounds the top of the raised finger.
    hand.arcTo(QRectF(icon.left() + 5, icon.top(), 3, 3), 180, -180);
    hand.lineTo(icon.left() + 8, icon.top() + 6);
    hand.lineTo(icon.left() + 12, icon.top() + 7);
    hand.lineTo(icon.left() + 12, icon.top() + 11);
    hand.quadTo(icon.left() + 11, icon.bottom(), icon.left() + 7, icon.bottom());
    hand.quadTo(icon.left() + 3, icon.bottom(), icon.left() + 2, icon.top() + 9);
    hand.lineTo(icon.left() + 5, icon.top() + 8);
    p.drawPath(hand);

    p.setFont(tipFont(font()));
    p.setPen(Qt::white);
    p.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace framelark
