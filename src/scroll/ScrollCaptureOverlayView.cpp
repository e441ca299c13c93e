#include "scroll/ScrollCaptureOverlayView.h"

#include "capture/OverlayStyle.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace framelark {

namespace style = ScrollCaptureStyle;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int pulseIntervalMs = 1000 / 30;
// Space between the frame and the decorations beside it, and between them.
constexpr double spacing = 8;
constexpr QSizeF directionBadgeSize {64, 72};
constexpr double bannerHeight = 48;
constexpr double bannerMinWidth = 420;
constexpr double glowHeight = 12;
// Room the Done / Cancel bar takes under the region: decorations that find
// no room above the region go below it.
constexpr double barRoom = 20 + 56;

QString recordingText()
{
    return QStringLiteral("\u25CF Recording");
}

QFont recordingFont()
{
    return OverlayStyle::font(11, QFont::DemiBold);
}

QFont indicatorFont()
{
    return OverlayStyle::font(10, QFont::Medium);
}

QFont badgeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

QString indicatorText(ScrollOverlayDirection direction)
{
    switch (direction) {
    case ScrollOverlayDirection::down:
        return QStringLiteral("Scrolling \u2193");
    case ScrollOverlayDirection::up:
        return QStringLiteral("Scrolling \u2191");
    case ScrollOverlayDirection::paused:
        return QStringLiteral("Paused");
    }
    return {};
}

QString badgeText(ScrollOverlayDirection direction)
{
    switch (direction) {
    case ScrollOverlayDirection::down:
        return QStringLiteral("DOWN");
    case ScrollOverlayDirection::up:
        return QStringLiteral("UP");
    case ScrollOverlayDirection::paused:
        return QStringLiteral("PAUSE");
    }
    return {};
}

QPainterPath capsule(const QRectF &box)
{
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return path;
}

QPainterPath rounded(const QRectF &box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QRegion regionOf(const QPainterPath &path)
{
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

ScrollCaptureOverlayView::ScrollCaptureOverlayView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pulseTimer.setInterval(pulseIntervalMs);
    connect(&m_pulseTimer, &QTimer::timeout, this, &ScrollCaptureOverlayView::advancePulse);
}

void ScrollCaptureOverlayView::setCaptureRect(Rect rect)
{
    m_captureRect = rect;
    shapeChanged();
}

void ScrollCaptureOverlayView::setScreenOrigin(QPoint origin)
{
    m_screenOrigin = origin;
    shapeChanged();
}

void ScrollCaptureOverlayView::setCapturing(bool capturing)
{
    m_isCapturing = capturing;
    shapeChanged();
}

void ScrollCaptureOverlayView::setScrollDirection(ScrollOverlayDirection direction)
{
    m_scrollDirection = direction;
    // The indicator's label changes width.
    shapeChanged();
}

void ScrollCaptureOverlayView::setShowWarning(bool show)
{
    m_showWarning = show;
    shapeChanged();
}

void ScrollCaptureOverlayView::setNotice(const QString &notice, const QString &detail)
{
    m_notice = notice;
    m_noticeDetail = detail;
    shapeChanged();
}

void ScrollCaptureOverlayView::setDirectionBadgeOnLeft(bool left)
{
    m_directionBadgeOnLeft = left;
    shapeChanged();
}

void ScrollCaptureOverlayView::startPulseAnimation()
{
    m_pulseTimer.stop();
    m_pulsePhase = 0;
    m_pulseTimer.start();
}

void ScrollCaptureOverlayView::advancePulse()
{
    m_pulsePhase += pi / 30;
    if (m_pulsePhase > 2 * pi)
        m_pulsePhase -= 2 * pi;
    // Only the frame pulses.
    if (const std::optional<Layout> l = layout())
        update(l->region.adjusted(-frameBand - 1, -frameBand - 1, frameBand + 1, frameBand + 1).toAlignedRect());
}

void ScrollCaptureOverlayView::stopPulseAnimation()
{
    m_pulseTimer.stop();
    m_pulsePhase = 0;
    update();
}

void ScrollCaptureOverlayView::shapeChanged()
{
    update();
    emit decorationsChanged();
}

void ScrollCaptureOverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit decorationsChanged();
}

QList<ScrollCaptureOverlayView::BannerPart> ScrollCaptureOverlayView::bannerParts() const
{
    const QFont headline = OverlayStyle::font(13, QFont::DemiBold);
    const QFont plain = OverlayStyle::font(13, QFont::Normal);
    // A headline in amber, and what it means or what to do after a dash.
    auto parts = [&](const QString &title, const QString &detail) {
        QList<BannerPart> list {{title, headline, style::amber()}};
        if (!detail.isEmpty())
            list += {{QStringLiteral("\u2014"), plain, style::amber(0.6)}, {detail, plain, style::lightGrey()}};
        return list;
    };
    if (!m_notice.isEmpty())
        return parts(m_notice, m_noticeDetail);
    return parts(QStringLiteral("Scrolling up detected"), QStringLiteral("Content may be cropped"));
}

std::optional<ScrollCaptureOverlayView::Layout> ScrollCaptureOverlayView::layout() const
{
    if (m_captureRect.isEmpty())
        return std::nullopt;
    const QRectF bounds = rect();
    Layout l;
    l.region = m_captureRect.toQRectF().translated(-QPointF(m_screenOrigin));
    const QRectF framed = l.region.adjusted(-frameBand, -frameBand, frameBand, frameBand);
    if (!framed.intersects(bounds))
        return std::nullopt;
    if (!m_isCapturing)
        return l;

    // Above the region: the badge and the indicator side by side, and the
    // banner above them; below the Done / Cancel bar when there is no room.
    const QFontMetricsF recording(recordingFont());
    const QSizeF badge(recording.horizontalAdvance(recordingText()) + 16, recording.height() + 8);
    const QFontMetricsF indicator(indicatorFont());
    const QSizeF indicatorSize(
        14 + 6 + indicator.horizontalAdvance(indicatorText(m_scrollDirection)) + 16, badge.height());
    const double groupWidth = badge.width() + spacing + indicatorSize.width();
    const bool banner = !m_notice.isEmpty() || m_showWarning;
    double textWidth = 0;
    for (const BannerPart &part : bannerParts())
        textWidth += QFontMetricsF(part.font).horizontalAdvance(part.text) + 10;
    const double bannerWidth = std::max(bannerMinWidth, 20 + 28 + textWidth + 20);
    const double stackHeight = badge.height() + (banner ? spacing + bannerHeight : 0);
    double groupTop = framed.top() - spacing - badge.height();
    double bannerTop = groupTop - spacing - bannerHeight;
    if (framed.top() - spacing - stackHeight < bounds.top()) {
        groupTop = l.region.bottom() + barRoom + spacing;
        bannerTop = groupTop + badge.height() + spacing;
    }
    const double groupLeft = l.region.center().x() - groupWidth / 2;
    l.recordingBadge = QRectF(QPointF(groupLeft, groupTop), badge);
    l.indicator = QRectF(QPointF(groupLeft + badge.width() + spacing, groupTop), indicatorSize);
    if (banner)
        l.banner = QRectF(l.region.center().x() - bannerWidth / 2, bannerTop, bannerWidth, bannerHeight);

    // Beside the region, away from the live preview, or on the other side
    // when the screen ends there.
    const double leftX = framed.left() - spacing - directionBadgeSize.width();
    const double rightX = framed.right() + spacing;
    double badgeX = m_directionBadgeOnLeft ? leftX : rightX;
    if (badgeX < bounds.left() || badgeX + directionBadgeSize.width() > bounds.right())
        badgeX = m_directionBadgeOnLeft ? rightX : leftX;
    const double badgeY = std::clamp(l.region.center().y() - directionBadgeSize.height() / 2, bounds.top(),
        std::max(bounds.top(), bounds.bottom() - directionBadgeSize.height()));
    l.directionBadge = QRectF(QPointF(badgeX, badgeY), directionBadgeSize);

    if (m_showWarning && m_notice.isEmpty())
        l.glow = QRectF(l.region.center().x() - 0.4 * l.region.width(), framed.bottom(), 0.8 * l.region.width(), glowHeight);
    return l;
}

QRegion ScrollCaptureOverlayView::decorations() const
{
    const std::optional<Layout> l = layout();
    if (!l)
        return {};
    const QRect inner = l->region.adjusted(-frameGap, -frameGap, frameGap, frameGap).toAlignedRect();
    const QRect outer = l->region.adjusted(-frameBand, -frameBand, frameBand, frameBand).toAlignedRect();
    QRegion shape = QRegion(outer).subtracted(QRegion(inner));
    if (m_isCapturing) {
        shape += regionOf(capsule(l->recordingBadge));
        shape += regionOf(capsule(l->indicator));
        shape += regionOf(rounded(l->directionBadge, 8));
        if (l->banner)
            shape += regionOf(rounded(*l->banner, 10));
        if (l->glow)
            shape += QRegion(l->glow->toAlignedRect());
    }
    // Whatever the rounding, nothing of the region itself.
    return shape.subtracted(QRegion(m_captureRect.toQRectF().translated(-QPointF(m_screenOrigin)).toAlignedRect()))
        .intersected(rect());
}

void ScrollCaptureOverlayView::paintEvent(QPaintEvent *)
{
    const std::optional<Layout> l = layout();
    if (!l)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame's band is dark, so the dashes read on any content.
    const QRectF outer = l->region.adjusted(-frameBand, -frameBand, frameBand, frameBand);
    QPainterPath band;
    band.addRect(outer);
    band.addRect(l->region);
    painter.fillPath(band, m_isCapturing ? style::card(1.0) : QColor(Qt::black));
    drawBorder(painter, l->region);
    drawCornerMarks(painter, l->region);
    if (!m_isCapturing)
        return;
    drawRecordingBadge(painter, l->recordingBadge);
    drawScrollIndicator(painter, l->indicator);
    drawDirectionBadge(painter, l->directionBadge);
    if (l->banner)
        drawWarningBanner(painter, *l->banner);
    if (l->glow)
        drawWarningGlow(painter, *l->glow);
}

void ScrollCaptureOverlayView::drawBorder(QPainter &painter, const QRectF &r) const
{
    QColor color = Qt::white;
    QPen pen(color, borderWidth);
    if (m_isCapturing) {
        color = style::cyan(0.6 + 0.4 * std::sin(m_pulsePhase));
        pen.setColor(color);
        // Dash lengths are in pen widths.
        pen.setDashPattern({dashLength / borderWidth, gapLength / borderWidth});
        pen.setDashOffset(10 * m_pulsePhase / borderWidth);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(-2.25, -2.25, 2.25, 2.25));
}

void ScrollCaptureOverlayView::drawCornerMarks(QPainter &painter, const QRectF &r) const
{
    const QColor color = m_isCapturing ? style::cyan() : QColor(Qt::white);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double l = r.left() - 2.5;
    const double t = r.top() - 2.5;
    const double rt = r.right() + 2.5;
    const double b = r.bottom() + 2.5;
    const double arm = 16;
    painter.drawPolyline(QPolygonF({QPointF(l, t + arm), QPointF(l, t), QPointF(l + arm, t)}));
    painter.drawPolyline(QPolygonF({QPointF(rt - arm, t), QPointF(rt, t), QPointF(rt, t + arm)}));
    painter.drawPolyline(QPolygonF({QPointF(rt, b - arm), QPointF(rt, b), QPointF(rt - arm, b)}));
    painter.drawPolyline(QPolygonF({QPointF(l + arm, b), QPointF(l, b), QPointF(l, b - arm)}));
}

void ScrollCaptureOverlayView::drawRecordingBadge(QPainter &painter, const QRectF &badge) const
{
    painter.fillPath(capsule(badge), style::card(1.0));
    painter.fillPath(capsule(badge), style::cyan(0.9));
    painter.setFont(recordingFont());
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, recordingText());
}

void ScrollCaptureOverlayView::drawScrollIndicator(QPainter &painter, const QRectF &box) const
{
    painter.fillPath(capsule(box), style::card(1.0));
    const bool paused = m_scrollDirection == ScrollOverlayDirection::paused;
    const QColor color = paused ? style::amber(0.8) : style::cyan(0.6);
    const QRectF glyph(box.left() + 8, box.center().y() - 7, 14, 14);
    if (paused)
        style::drawPause(painter, glyph, color);
    else
        style::drawArrow(painter, glyph, color, m_scrollDirection == ScrollOverlayDirection::up);
    painter.setFont(indicatorFont());
    painter.setPen(color);
    painter.drawText(box.adjusted(8 + 14 + 6, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
        indicatorText(m_scrollDirection));
}

void ScrollCaptureOverlayView::drawDirectionBadge(QPainter &painter, const QRectF &badge) const
{
    const bool warning = m_scrollDirection == ScrollOverlayDirection::up && m_showWarning;
    const QColor accent = warning ? style::amber() : style::cyan();
    painter.fillPath(rounded(badge, 8), style::card(1.0));
    QColor fill = accent;
    fill.setAlphaF(0.15f);
    painter.fillPath(rounded(badge, 8), fill);
    const QRectF glyph(badge.center().x() - 12, badge.center().y() - 8 - 24, 24, 24);
    if (warning) {
        painter.setPen(QPen(style::amber(0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(badge.adjusted(0.5, 0.5, -0.5, -0.5), 8));
        style::drawWarning(painter, glyph, accent);
    } else {
        style::drawArrow(painter, glyph, accent, m_scrollDirection == ScrollOverlayDirection::up);
    }
    painter.setFont(badgeFont());
    painter.setPen(accent);
    const QFontMetricsF metrics(badgeFont());
    painter.drawText(QRectF(badge.left(), badge.center().y() + 12, badge.width(), metrics.height()), Qt::AlignHCenter,
        badgeText(m_scrollDirection));
}

void ScrollCaptureOverlayView::drawWarningBanner(QPainter &painter, const QRectF &banner) const
{
    painter.fillPath(rounded(banner, 10), style::card(1.0));
    painter.fillPath(rounded(banner, 10), style::amber(0.18));
    painter.setPen(QPen(style::amber(0.4), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(banner.adjusted(0.5, 0.5, -0.5, -0.5), 10));

    double x = banner.left() + 20;
    style::drawWarning(painter, QRectF(x, banner.center().y() - 9, 18, 18), style::amber());
    x += 28;
    for (const BannerPart &part : bannerParts()) {
        const QFontMetricsF metrics(part.font);
        painter.setFont(part.font);
        painter.setPen(part.color);
        const double width = metrics.horizontalAdvance(part.text);
        painter.drawText(QRectF(x, banner.top(), width + 1, banner.height()), Qt::AlignVCenter | Qt::AlignLeft,
            part.text);
        x += width + 10;
    }
}

void ScrollCaptureOverlayView::drawWarningGlow(QPainter &painter, const QRectF &glow) const
{
    // Strongest along the region's bottom edge, fading away from it.
    QLinearGradient gradient(glow.topLeft(), glow.bottomLeft());
    gradient.setColorAt(0, style::amber(0.9));
    gradient.setColorAt(1, style::card(1.0));
    painter.fillRect(glow, gradient);
}

} // namespace framelark
