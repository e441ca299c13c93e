#include "capture/WindowPickerOverlayView.h"

#include "capture/FrozenOverlay.h"
#include "capture/OverlayStyle.h"
#include "core/OverlayGlyphs.h"
#include "platform/OverlaySurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {
const QString instructionText = QStringLiteral("Click to capture window \u2022 ESC to cancel");
const QColor dimming(0, 0, 0, 77);
} // namespace

WindowPickerOverlayView::WindowPickerOverlayView(QList<WindowInfo> candidates, QList<WindowInfo> stack,
    const QRect &screenGeometry, QImage background, std::function<void(const WindowInfo &)> onSelect,
    std::function<void()> onCancel, OverlaySurfaces &surfaces, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_windows(std::move(candidates))
    , m_stack(std::move(stack))
    , m_screenGeometry(screenGeometry)
    , m_onSelect(std::move(onSelect))
    , m_onCancel(std::move(onCancel))
    , m_overlay(new FrozenOverlay(this, surfaces,
          {[this](OverlaySurface &surface, QSize pixels) { drawFirstFrame(surface, pixels); },
              [this](const QRect &pixels) { return compose(pixels); }, [this] { return pixelRatio(); }}))
{
    setWindowTitle(QStringLiteral("Framelark Window Picker"));
    // Mapped without a background: the window shows the screen it covers
    // until the server dims it, and no window memory of Qt's is made.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(OverlayGlyphs::cameraCursor());
    m_background = background.isNull() || background.format() == QImage::Format_RGB32
        ? std::move(background)
        : background.convertToFormat(QImage::Format_RGB32);
    setGeometry(screenGeometry);
}

WindowPickerOverlayView::~WindowPickerOverlayView()
{
    // The surface goes before its window.
    m_overlay->hidden();
}

QColor WindowPickerOverlayView::dimmingColor()
{
    return dimming;
}

void WindowPickerOverlayView::present()
{
    show();
    setGeometry(m_screenGeometry);
    // Without a window manager nothing else keeps this window on top.
    raise();
    // The keyboard comes through the grab; taking the input focus as well
    // would leave the user's window without it once the overlay is gone.
    setFocus(Qt::OtherFocusReason);
}

QString WindowPickerOverlayView::labelText(const WindowInfo &window)
{
    const QString name = window.applicationName.isEmpty() ? QStringLiteral("Unknown") : window.applicationName;
    return QStringLiteral(" ") + name + QStringLiteral(" ");
}

std::optional<WindowInfo> WindowPickerOverlayView::windowAt(QPointF global) const
{
    for (const WindowInfo &window : m_stack) {
        if (!window.isOnScreen || !QRectF(window.frame).contains(global))
            continue;
        for (const WindowInfo &candidate : m_windows) {
            if (candidate.id == window.id)
                return candidate;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void WindowPickerOverlayView::updateHoveredWindow(QPointF p)
{
    std::optional<WindowInfo> hit;
    if (QRectF(rect()).contains(p))
        hit = windowAt(p + QPointF(m_screenGeometry.topLeft()));
    if (!hit && !m_hoveredWindow)
        return;
    if (hit && m_hoveredWindow && hit->id == m_hoveredWindow->id)
        return;
    const QRegion before = hoverRegion();
    const QRegion labelBefore = labelRegion();
    const std::optional<QRectF> left = highlightRect();
    m_hoveredWindow = hit;
    OverlaySurface *surface = m_screenKept ? m_overlay->surface() : nullptr;
    if (!surface) {
        m_overlay->render(before | hoverRegion());
        return;
    }
    // The insides of the window left and of the window entered change
    // brightness in place: the one left gets the dimming again, the one
    // entered the screen's kept pixels under one dimming. Only the outlines,
    // and the labels and the instructions, which either inside may hold, are
    // composed and sent: a large window would otherwise be its whole area
    // composed and sent through the socket at every hover.
    QRegion leftBehind = before;
    if (const QRect inside = left ? insideOutline(*left) : QRect(); !inside.isEmpty()) {
        surface->dim(inside, dimming);
        leftBehind -= within(inside);
    }
    m_overlay->render(
        bringOutInPlace(*surface, leftBehind | hoverRegion()) | labelBefore | labelRegion() | instructionRegion());
}

QRegion WindowPickerOverlayView::bringOutInPlace(OverlaySurface &surface, QRegion composed) const
{
    if (const auto highlight = highlightRect()) {
        if (const QRect inside = insideOutline(*highlight); !inside.isEmpty()) {
            surface.restore(inside);
            surface.dim(inside, dimming);
            composed -= within(inside);
        }
    }
    return composed;
}

QRegion WindowPickerOverlayView::instructionRegion() const
{
    return instructionBox().toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect WindowPickerOverlayView::within(const QRect &native) const
{
    const double ratio = pixelRatio();
    const QPoint topLeft(int(std::ceil(native.left() / ratio)), int(std::ceil(native.top() / ratio)));
    const QPoint end(int(std::floor((native.right() + 1) / ratio)), int(std::floor((native.bottom() + 1) / ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

QRect WindowPickerOverlayView::insideOutline(const QRectF &highlight) const
{
    // Clear of the outline drawn around the window, its rounded corners and
    // its smoothing, by a margin.
    const QRectF inside = highlight.adjusted(12, 12, -12, -12).intersected(QRectF(rect()));
    if (inside.isEmpty())
        return {};
    const double ratio = pixelRatio();
    const QPoint topLeft(int(std::ceil(inside.left() * ratio)), int(std::ceil(inside.top() * ratio)));
    const QPoint end(int(std::floor(inside.right() * ratio)), int(std::floor(inside.bottom() * ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

std::optional<QRectF> WindowPickerOverlayView::highlightRect() const
{
    if (!m_hoveredWindow)
        return std::nullopt;
    return QRectF(m_hoveredWindow->frame.translated(-m_screenGeometry.topLeft()));
}

std::optional<QRectF> WindowPickerOverlayView::labelRect() const
{
    const auto r = highlightRect();
    if (!r)
        return std::nullopt;
    const QFontMetricsF metrics(OverlayStyle::font(14, QFont::DemiBold));
    const QSizeF size(metrics.horizontalAdvance(labelText(*m_hoveredWindow)), metrics.height());
    double x = r->center().x() - size.width() / 2;
    double y = r->top() - 8 - size.height();
    // A window at the top of the screen gets its label inside its top edge.
    if (y < 0)
        y = std::max(0.0, r->top()) + 8;
    x = std::clamp(x, 0.0, std::max(0.0, width() - size.width()));
    return QRectF(QPointF(x, y), size);
}

QRegion WindowPickerOverlayView::hoverRegion() const
{
    QRegion region = labelRegion();
    if (const auto r = highlightRect())
        region += r->adjusted(-6, -6, 6, 6).toAlignedRect();
    return region;
}

QRegion WindowPickerOverlayView::labelRegion() const
{
    const auto label = labelRect();
    return label ? QRegion(label->adjusted(-1, -1, 1, 1).toAlignedRect()) : QRegion();
}

double WindowPickerOverlayView::pixelRatio() const
{
    return m_background.isNull() ? devicePixelRatioF() : m_background.devicePixelRatio();
}

void WindowPickerOverlayView::drawFirstFrame(OverlaySurface &surface, QSize pixels)
{
    if (m_background.isNull() || !surface.canDim()) {
        m_overlay->render(QRegion(rect()));
        return;
    }
    // The window shows the screen as it was, which is the picture: the
    // server dims it where it is, twice (the window's own dimming and the
    // view's, as two layers: the highlighted window loses only the view's),
    // and only the decorations go from here.
    m_screenKept = surface.keepShown();
    surface.dim(QRect(QPoint(0, 0), pixels), dimming);
    surface.dim(QRect(QPoint(0, 0), pixels), dimming);
    // A window already under the pointer is brought out in place too.
    const QRegion decorations = hoverRegion();
    m_overlay->render(
        (m_screenKept ? bringOutInPlace(surface, decorations) : decorations) | labelRegion() | instructionRegion());
}

QImage WindowPickerOverlayView::compose(const QRect &pixels) const
{
    const double ratio = pixelRatio();
    QImage piece = m_background.isNull() ? QImage() : m_background.copy(pixels);
    if (piece.size() != pixels.size()) {
        piece = QImage(pixels.size(), QImage::Format_RGB32);
        piece.fill(Qt::black);
    }
    // Dimmed twice, as the server dims the first frame, and once inside the
    // highlighted window; a pixel whose centre lies in it is inside.
    QRectF clear;
    if (const auto r = highlightRect())
        clear = QRectF(r->topLeft() * ratio, r->size() * ratio);
    FrozenOverlay::dim(piece, pixels.topLeft(), clear, dimming, 2, 1);
    piece.setDevicePixelRatio(ratio);
    QPainter painter(&piece);
    painter.translate(-QPointF(pixels.topLeft()) / ratio);
    drawDecorations(painter);
    return piece;
}

void WindowPickerOverlayView::drawDecorations(QPainter &painter) const
{
    if (const auto r = highlightRect()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OverlayStyle::accent(255), 4));
        painter.setBrush(Qt::NoBrush);
        // Kept on screen, so that a maximised window shows its whole outline.
        const QRectF outline = r->adjusted(-2, -2, 2, 2).intersected(QRectF(rect()).adjusted(2, 2, -2, -2));
        painter.drawRoundedRect(outline, 8, 8);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF label = *labelRect();
        painter.fillRect(label, OverlayStyle::accent(230));
        painter.setFont(OverlayStyle::font(14, QFont::DemiBold));
        painter.setPen(Qt::white);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, labelText(*m_hoveredWindow));
    }
    painter.setFont(OverlayStyle::font(16, QFont::Medium));
    painter.setPen(Qt::white);
    painter.drawText(instructionBox(), Qt::AlignCenter, instructionText);
}

QRectF WindowPickerOverlayView::instructionBox() const
{
    const QFontMetricsF metrics(OverlayStyle::font(16, QFont::Medium));
    const QSizeF size(metrics.horizontalAdvance(instructionText), metrics.height());
    return QRectF(width() / 2.0 - size.width() / 2, height() - 40 - size.height(), size.width(), size.height());
}

void WindowPickerOverlayView::mouseMoveEvent(QMouseEvent *event)
{
    updateHoveredWindow(event->globalPosition() - QPointF(m_screenGeometry.topLeft()));
}

void WindowPickerOverlayView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    raise();
    updateHoveredWindow(event->globalPosition() - QPointF(m_screenGeometry.topLeft()));
    if (m_hoveredWindow && m_onSelect)
        m_onSelect(*m_hoveredWindow);
}

void WindowPickerOverlayView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_onCancel)
        m_onCancel();
    event->accept();
}

} // namespace framelark
