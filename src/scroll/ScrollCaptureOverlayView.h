#pragma once

#include "core/Geometry.h"
#include "scroll/ScrollOverlayDirection.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace framelark {

// Draws, around a scrolling capture's region on one screen, a pulsing dashed
// frame with corner marks, a "● Recording" badge (or "Paused" while the
// picture has not changed for a while), the scroll direction and, while the
// user scrolls back up, the frames no longer line up or the picture is full,
// an amber banner. Nothing is ever drawn inside the region: the frames are
// grabbed from the screen with whatever covers it, so the decorations stand
// outside it, clear of the bar and the live preview and inside the screen's
// free area, and decorations() tells the panel the shape to give its window.
// What finds no such place is left out.
class ScrollCaptureOverlayView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double borderWidth = 2.5;
    // Drawn and left out, in pixels along the frame.
    static constexpr double dashLength = 8;
    static constexpr double gapLength = 4;
    // The band around the region that the frame takes, and its distance from
    // the region.
    static constexpr int frameBand = 5;
    static constexpr int frameGap = 1;

    explicit ScrollCaptureOverlayView(QWidget *parent = nullptr);

    // The region in global logical coordinates, and where this view's screen
    // begins in the same coordinates.
    Rect captureRect() const { return m_captureRect; }
    void setCaptureRect(Rect rect);
    void setScreenOrigin(QPoint origin);
    // The capturing look (cyan, dashed, pulsing, with badges) instead of a
    // plain white frame.
    bool isCapturing() const { return m_isCapturing; }
    void setCapturing(bool capturing);
    // Kept up to date; the drawing does not show it.
    double scrollProgress() const { return m_scrollProgress; }
    void setScrollProgress(double progress) { m_scrollProgress = progress; }
    ScrollOverlayDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollOverlayDirection direction);
    bool showWarning() const { return m_showWarning; }
    void setShowWarning(bool show);
    // A message for the banner in place of the scrolling-up warning (the
    // picture reached its size limit, the frames stopped lining up): a
    // headline and an optional word on what to do; empty for none.
    QString notice() const { return m_notice; }
    QString noticeDetail() const { return m_noticeDetail; }
    void setNotice(const QString &notice, const QString &detail = {});
    // The screen's free area and the windows beside the region (the bar and
    // the live preview, if it is shown), in global logical coordinates: the
    // decorations stay inside the one and clear of the others.
    void setFreeArea(const QRect &area);
    void setNeighbours(const QRect &bar, const std::optional<QRect> &preview);

    void startPulseAnimation();
    void advancePulse();
    void stopPulseAnimation();
    bool isPulsing() const { return m_pulseTimer.isActive(); }
    double pulsePhase() const { return m_pulsePhase; }

    // Where each decoration goes, in the view's coordinates; none when the
    // region is empty or lies on another screen. A decoration with no place
    // (or none in this state) is absent.
    struct Layout {
        QRectF region;
        std::optional<QRectF> recordingBadge;
        std::optional<QRectF> indicator;
        std::optional<QRectF> directionBadge;
        std::optional<QRectF> banner;
        std::optional<QRectF> glow;
    };
    std::optional<Layout> layout() const;
    // What the badge reads: "● Recording", or "Paused".
    QString recordingBadgeText() const;

    // Where the view draws, in its own coordinates; empty when the region is
    // empty or lies on another screen.
    QRegion decorations() const;

    // The frame's line round `line`, borderWidth wide with square ends, as a
    // pen of that width strokes it: in dashes `dash` long and `gap` apart
    // whose pattern starts `offset` along the line from the top-left corner,
    // clockwise, or whole where `dash` is 0. Each dash is filled on its own,
    // so none is a shape as tall as the region.
    static void fillOutline(
        QPainter &painter, const QRectF &line, const QColor &color, double dash, double gap, double offset);

signals:
    // The decorations' shape changed (a badge or the banner came or went).
    void decorationsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:

    // One text of the banner's line, drawn after the one before.
    struct BannerPart {
        QString text;
        QFont font;
        QColor color;
    };

    bool isPaused() const;
    std::optional<Layout> placeDecorations() const;
    QList<BannerPart> bannerParts() const;
    void drawBorder(QPainter &painter, const QRectF &r) const;
    void drawCornerMarks(QPainter &painter, const QRectF &r) const;
    void drawRecordingBadge(QPainter &painter, const QRectF &badge) const;
    void drawScrollIndicator(QPainter &painter, const QRectF &box) const;
    void drawDirectionBadge(QPainter &painter, const QRectF &badge) const;
    void drawWarningBanner(QPainter &painter, const QRectF &banner) const;
    void drawWarningGlow(QPainter &painter, const QRectF &glow) const;
    void shapeChanged();

    Rect m_captureRect;
    QPoint m_screenOrigin;
    bool m_isCapturing = false;
    double m_scrollProgress = 0;
    ScrollOverlayDirection m_scrollDirection = ScrollOverlayDirection::down;
    bool m_showWarning = false;
    QString m_notice;
    QString m_noticeDetail;
    QRect m_freeArea;
    QRect m_bar;
    std::optional<QRect> m_preview;
    QTimer m_pulseTimer;
    double m_pulsePhase = 0;
    // The layout as it stands until the shape changes: placing the badges
    // measures their text, and the pulse asks for the layout 30 times a
    // second.
    mutable std::optional<std::optional<Layout>> m_layout;
    mutable QSize m_layoutSize;
    // Where the decorations stand as last drawn.
    QRegion m_drawn;
};

} // namespace framelark
