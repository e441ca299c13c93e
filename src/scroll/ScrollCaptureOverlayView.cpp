#include "scroll/ScrollCaptureOverlayView.h"

#include "capture/OverlayStyle.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace framelark {

namespace style = ScrollCaptureStyle;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int pulseIntervalMs = 1000 / 30;
// Space between the frame and the decorations beside it, and between them.
constexpr double spacing = 8;
constexpr double bannerHeight = 48;
constexpr double bannerMinWidth = 420;
constexpr double glowHeight = 12;
constexpr double glyphSize = 14;

// "Recording" while the picture follows the scrolling; "Paused" once it has
// not changed for a while: one state at a time.
QString recordingText(bool paused)
{
    return paused ? QStringLiteral("Paused") : QStringLiteral("\u25CF Recording");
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

// The indicator and the direction badge show only while the picture moves.
QString indicatorText(ScrollOverlayDirection direction)
{
    return direction == ScrollOverlayDirection::up ? QStringLiteral("Scrolling \u2191")
                                                   : QStringLiteral("Scrolling \u2193");
}

QString badgeText(ScrollOverlayDirection direction)
{
    return direction == ScrollOverlayDirection::up ? QStringLiteral("UP") : QStringLiteral("DOWN");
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

void ScrollCaptureOverlayView::setFreeArea(const QRect &area)
{
    m_freeArea = area;
    shapeChanged();
}

void ScrollCaptureOverlayView::setNeighbours(const QRect &bar, const std::optional<QRect> &preview)
{
    m_bar = bar;
    m_preview = preview;
    shapeChanged();
}

QString ScrollCaptureOverlayView::recordingBadgeText() const
{
    return recordingText(isPaused());
}

bool ScrollCaptureOverlayView::isPaused() const
{
    return m_scrollDirection == ScrollOverlayDirection::paused;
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
    // Only the frame pulses: the band around the region is drawn again, not
    // the region inside it, as large as the page being captured (some 11 MB
    // of a 4K screen's pixels to clear and send 30 times a second).
    if (const std::optional<Layout> l = layout()) {
        const QRect outer
            = l->region.adjusted(-frameBand - 1, -frameBand - 1, frameBand + 1, frameBand + 1).toAlignedRect();
        const QRectF r = l->region;
        const QRect inside(QPoint(int(std::ceil(r.left())), int(std::ceil(r.top()))),
            QPoint(int(std::floor(r.right())) - 1, int(std::floor(r.bottom())) - 1));
        update(QRegion(outer).subtracted(QRegion(inside)));
    }
}

void ScrollCaptureOverlayView::stopPulseAnimation()
{
    m_pulseTimer.stop();
    m_pulsePhase = 0;
    update();
}

void ScrollCaptureOverlayView::shapeChanged()
{
    // Only what was drawn and what is drawn now: the rest of the view lies
    // outside the window's shape, and the window covers the region too, some
    // 11 MB of a 4K screen to fill and send again for a badge that changed.
    const QRegion before = m_drawn;
    m_layout.reset();
    m_drawn = decorations();
    update(before.united(m_drawn));
    emit decorationsChanged();
}

void ScrollCaptureOverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_drawn = decorations();
    emit decorationsChanged();
}

void ScrollCaptureOverlayView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The badges' sizes follow the fonts.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        shapeChanged();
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
    // A hidden view is resized without a resize event.
    if (!m_layout || m_layoutSize != size()) {
        m_layout = placeDecorations();
        m_layoutSize = size();
    }
    return *m_layout;
}

std::optional<ScrollCaptureOverlayView::Layout> ScrollCaptureOverlayView::placeDecorations() const
{
    if (m_captureRect.isEmpty())
        return std::nullopt;
    const QPointF origin(m_screenOrigin);
    Layout l;
    l.region = m_captureRect.toQRectF().translated(-origin);
    const QRectF framed = l.region.adjusted(-frameBand, -frameBand, frameBand, frameBand);
    if (!framed.intersects(rect()))
        return std::nullopt;
    if (!m_isCapturing)
        return l;

    // Where the decorations may go: the screen's free area, clear of the
    // frame, the bar, the live preview and each other. Each takes the first
    // of its places that is free, or is left out.
    QRectF bounds = rect();
    if (!m_freeArea.isEmpty())
        bounds = bounds.intersected(QRectF(m_freeArea).translated(-origin));
    const QRectF bar = QRectF(m_bar).translated(-origin);
    QList<QRectF> occupied {framed};
    if (!m_bar.isEmpty())
        occupied.append(bar.adjusted(-2, -2, 2, 2));
    if (m_preview)
        occupied.append(QRectF(*m_preview).translated(-origin).adjusted(-2, -2, 2, 2));
    auto settle = [&](const QList<QRectF> &places) -> std::optional<QRectF> {
        for (QRectF place : places) {
            // Slid along its side into the screen where it sticks out.
            if (place.width() > bounds.width() || place.height() > bounds.height())
                continue;
            place.moveLeft(std::clamp(place.left(), bounds.left(), bounds.right() - place.width()));
            place.moveTop(std::clamp(place.top(), bounds.top(), bounds.bottom() - place.height()));
            if (std::any_of(occupied.begin(), occupied.end(), [&](const QRectF &o) { return o.intersects(place); }))
                continue;
            occupied.append(place);
            return place;
        }
        return std::nullopt;
    };
    // Places around an anchor, `size` big, `spacing` away.
    auto above = [](const QRectF &anchor, QSizeF size, double centreX) {
        return QRectF(QPointF(centreX - size.width() / 2, anchor.top() - spacing - size.height()), size);
    };
    auto below = [](const QRectF &anchor, QSizeF size, double centreX) {
        return QRectF(QPointF(centreX - size.width() / 2, anchor.bottom() + spacing), size);
    };
    auto leftOf = [](const QRectF &anchor, QSizeF size, double centreY) {
        return QRectF(QPointF(anchor.left() - spacing - size.width(), centreY - size.height() / 2), size);
    };
    auto rightOf = [](const QRectF &anchor, QSizeF size, double centreY) {
        return QRectF(QPointF(anchor.right() + spacing, centreY - size.height() / 2), size);
    };
    // Last places for any decoration: around the live preview.
    auto aroundPreview = [&](QSizeF size) {
        QList<QRectF> places;
        if (m_preview) {
            const QRectF card = QRectF(*m_preview).translated(-origin);
            places = {above(card, size, card.center().x()), below(card, size, card.center().x()),
                leftOf(card, size, card.top() + size.height() / 2), rightOf(card, size, card.top() + size.height() / 2)};
        }
        return places;
    };
    // The part of the region the screen shows: what beside-it is centred on.
    QRectF seen = l.region.intersected(bounds);
    if (seen.isEmpty())
        seen = l.region;
    const double centreX = seen.center().x();

    // The badge and the indicator side by side: above the region, else
    // below it, else in a row with the bar.
    const bool paused = isPaused();
    const QFontMetricsF recording(recordingFont());
    const QSizeF badge(
        (paused ? glyphSize + 6 : 0) + recording.horizontalAdvance(recordingText(paused)) + 16, recording.height() + 8);
    const QFontMetricsF indicator(indicatorFont());
    const QSizeF indicatorSize(
        paused ? 0 : glyphSize + 6 + indicator.horizontalAdvance(indicatorText(m_scrollDirection)) + 16, badge.height());
    const QSizeF group(badge.width() + (paused ? 0 : spacing + indicatorSize.width()), badge.height());
    QList<QRectF> groupPlaces {above(framed, group, centreX), below(framed, group, centreX)};
    if (!m_bar.isEmpty())
        groupPlaces += {leftOf(bar, group, bar.center().y()), rightOf(bar, group, bar.center().y()),
            above(bar, group, bar.center().x()), below(bar, group, bar.center().x())};
    if (const std::optional<QRectF> placed = settle(groupPlaces + aroundPreview(group))) {
        l.recordingBadge = QRectF(placed->topLeft(), badge);
        if (!paused)
            l.indicator = QRectF(QPointF(placed->left() + badge.width() + spacing, placed->top()), indicatorSize);
    }

    // The banner above the badges, else wherever it is free nearby.
    if (!m_notice.isEmpty() || m_showWarning) {
        double textWidth = 0;
        for (const BannerPart &part : bannerParts())
            textWidth += QFontMetricsF(part.font).horizontalAdvance(part.text) + 10;
        const QSizeF size(std::max(bannerMinWidth, 20 + 28 + textWidth + 20), bannerHeight);
        QList<QRectF> places;
        if (l.recordingBadge)
            places += {above(*l.recordingBadge, size, centreX), below(*l.recordingBadge, size, centreX)};
        places += {above(framed, size, centreX), below(framed, size, centreX)};
        if (!m_bar.isEmpty())
            places += {above(bar, size, bar.center().x()), below(bar, size, bar.center().x()),
                rightOf(bar, size, bar.center().y()), leftOf(bar, size, bar.center().y()),
                // Over a bar beside the region, in the column it stands in.
                above(bar, size, bar.left() + size.width() / 2), above(bar, size, bar.right() - size.width() / 2)};
        if (l.recordingBadge)
            places += {leftOf(*l.recordingBadge, size, l.recordingBadge->center().y())};
        l.banner = settle(places + aroundPreview(size));
    }

    // The direction beside the region, else in a row with the bar.
    if (!paused) {
        const QFontMetricsF metrics(badgeFont());
        const QSizeF size(10 + glyphSize + 6 + metrics.horizontalAdvance(badgeText(m_scrollDirection)) + 12,
            badge.height());
        QList<QRectF> places {rightOf(framed, size, seen.center().y()), leftOf(framed, size, seen.center().y())};
        if (!m_bar.isEmpty())
            places += {rightOf(bar, size, bar.center().y()), leftOf(bar, size, bar.center().y())};
        for (const std::optional<QRectF> &neighbour : {l.indicator, l.recordingBadge, l.banner})
            if (neighbour)
                places += {rightOf(*neighbour, size, neighbour->center().y()),
                    leftOf(*neighbour, size, neighbour->center().y())};
        l.directionBadge = settle(places + aroundPreview(size));
    }

    if (m_showWarning && m_notice.isEmpty())
        l.glow = settle({QRectF(l.region.center().x() - 0.4 * l.region.width(), framed.bottom(),
            0.8 * l.region.width(), glowHeight)});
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
    for (const std::optional<QRectF> &chip : {l->recordingBadge, l->indicator, l->directionBadge})
        if (chip)
            shape += regionOf(capsule(*chip));
    if (l->banner)
        shape += regionOf(rounded(*l->banner, 10));
    if (l->glow)
        shape += QRegion(l->glow->toAlignedRect());
    // Whatever the rounding, nothing of the region itself.
    return shape.subtracted(QRegion(m_captureRect.toQRectF().translated(-QPointF(m_screenOrigin)).toAlignedRect()))
        .intersected(rect());
}

void ScrollCaptureOverlayView::paintEvent(QPaintEvent *event)
{
    const std::optional<Layout> l = layout();
    if (!l)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame's band is dark, so the dashes read on any content. Its four
    // sides are filled apart: drawn as one shape around the region, each of
    // its rows is a separate piece of work (see drawBorder()).
    const QRectF &r = l->region;
    const QRectF outer = r.adjusted(-frameBand, -frameBand, frameBand, frameBand);
    const QColor bandColor = m_isCapturing ? style::card(1.0) : QColor(Qt::black);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), frameBand), bandColor);
    painter.fillRect(QRectF(outer.left(), r.bottom(), outer.width(), frameBand), bandColor);
    painter.fillRect(QRectF(outer.left(), r.top(), frameBand, r.height()), bandColor);
    painter.fillRect(QRectF(r.right(), r.top(), frameBand, r.height()), bandColor);
    drawBorder(painter, l->region);
    drawCornerMarks(painter, l->region);
    if (!m_isCapturing)
        return;
    // The pulse asks for the band alone: what lies outside the part asked
    // for is not drawn, its text not laid out.
    const QRegion &asked = event->region();
    const auto wanted = [&](const std::optional<QRectF> &place) {
        return place && asked.intersects(place->toAlignedRect());
    };
    if (wanted(l->recordingBadge))
        drawRecordingBadge(painter, *l->recordingBadge);
    if (wanted(l->indicator))
        drawScrollIndicator(painter, *l->indicator);
    if (wanted(l->directionBadge))
        drawDirectionBadge(painter, *l->directionBadge);
    if (wanted(l->banner))
        drawWarningBanner(painter, *l->banner);
    if (wanted(l->glow))
        drawWarningGlow(painter, *l->glow);
}

void ScrollCaptureOverlayView::drawBorder(QPainter &painter, const QRectF &r) const
{
    // Each dash is filled on its own. Stroked as one dashed outline, the
    // border of a tall region is one shape some 2,000 rows high, which the
    // raster engine shares out over its drawing threads and waits for: 30
    // times a second while the capture runs, and on a busy machine each wait
    // for those threads held the main thread for up to a second.
    const QRectF line = r.adjusted(-2.25, -2.25, 2.25, 2.25);
    if (!m_isCapturing) {
        fillOutline(painter, line, Qt::white, 0, 0, 0);
        return;
    }
    const QColor color = style::cyan(0.6 + 0.4 * std::sin(m_pulsePhase));
    // The dashes march round the region as the pulse turns.
    fillOutline(painter, line, color, dashLength, gapLength, 10 * m_pulsePhase);
}

void ScrollCaptureOverlayView::fillOutline(
    QPainter &painter, const QRectF &line, const QColor &color, double dash, double gap, double offset)
{
    const double half = borderWidth / 2;
    struct Side {
        QPointF from;
        QPointF direction;
        double length;
    };
    // Clockwise from the top-left corner.
    const Side sides[] = {
        {line.topLeft(), {1, 0}, line.width()},
        {line.topRight(), {0, 1}, line.height()},
        {line.bottomRight(), {-1, 0}, line.width()},
        {line.bottomLeft(), {0, -1}, line.height()},
    };
    // The stretch from `from` to `to` along a side, `borderWidth` wide, its
    // ends square: half the width past either end, which at a corner fills
    // the corner's square.
    const auto fill = [&](const Side &side, double from, double to) {
        const QPointF a = side.from + side.direction * from;
        const QPointF b = side.from + side.direction * to;
        painter.fillRect(QRectF(a, b).normalized().adjusted(-half, -half, half, half), color);
    };
    if (dash <= 0) {
        for (const Side &side : sides)
            fill(side, 0, side.length);
        return;
    }
    const double period = dash + gap;
    // How far along the outline the side starts.
    double along = 0;
    for (const Side &side : sides) {
        // Where on this side the dash that reaches its start began (at or
        // before the start), then one a period.
        const double into = std::fmod(std::fmod(along + offset, period) + period, period);
        for (double start = -into; start < side.length; start += period) {
            const double from = std::max(start, 0.0);
            const double to = std::min(start + dash, side.length);
            if (to > from)
                fill(side, from, to);
        }
        along += side.length;
    }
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
    const bool paused = isPaused();
    painter.fillPath(capsule(badge), style::card(1.0));
    painter.fillPath(capsule(badge), paused ? style::amber(0.9) : style::cyan(0.9));
    painter.setFont(recordingFont());
    QRectF text = badge;
    if (paused) {
        style::drawPause(painter, QRectF(badge.left() + 8, badge.center().y() - glyphSize / 2, glyphSize, glyphSize),
            style::card(1.0));
        text.setLeft(badge.left() + 8 + glyphSize + 6 - 8);
    }
    painter.setPen(paused ? style::card(1.0) : QColor(Qt::white));
    painter.drawText(text, Qt::AlignCenter, recordingText(paused));
}

void ScrollCaptureOverlayView::drawScrollIndicator(QPainter &painter, const QRectF &box) const
{
    painter.fillPath(capsule(box), style::card(1.0));
    const QColor color = style::cyan(0.6);
    const QRectF glyph(box.left() + 8, box.center().y() - glyphSize / 2, glyphSize, glyphSize);
    style::drawArrow(painter, glyph, color, m_scrollDirection == ScrollOverlayDirection::up);
    painter.setFont(indicatorFont());
    painter.setPen(color);
    painter.drawText(box.adjusted(8 + glyphSize + 6, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
        indicatorText(m_scrollDirection));
}

// A status chip like the badge beside it, not a tile: it shows, it does
// nothing when clicked.
void ScrollCaptureOverlayView::drawDirectionBadge(QPainter &painter, const QRectF &badge) const
{
    const bool warning = m_scrollDirection == ScrollOverlayDirection::up && m_showWarning;
    const QColor accent = warning ? style::amber() : style::cyan();
    painter.fillPath(capsule(badge), style::card(1.0));
    QColor fill = accent;
    fill.setAlphaF(0.15f);
    painter.fillPath(capsule(badge), fill);
    if (warning) {
        painter.setPen(QPen(style::amber(0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(badge.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    const QRectF glyph(badge.left() + 10, badge.center().y() - glyphSize / 2, glyphSize, glyphSize);
    if (warning)
        style::drawWarning(painter, glyph, accent);
    else
        style::drawArrow(painter, glyph, accent, m_scrollDirection == ScrollOverlayDirection::up);
    painter.setFont(badgeFont());
    painter.setPen(accent);
    painter.drawText(badge.adjusted(10 + glyphSize + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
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
