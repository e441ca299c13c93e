#include "capture/WindowPickerOverlayView.h"

#include "capture/OverlayGlyphs.h"
#include "capture/OverlayStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace framelark {

namespace {
const QString instructionText = QStringLiteral("Click to capture window \u2022 ESC to cancel");
const QColor dimming(0, 0, 0, 77);

QImage dimmed(const QImage &picture, int times)
{
    QImage result = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&result);
    for (int i = 0; i < times; ++i)
        painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), dimming);
    return result;
}
} // namespace

WindowPickerOverlayView::WindowPickerOverlayView(QList<WindowInfo> candidates, QList<WindowInfo> stack,
    const QRect &screenGeometry, QImage background, std::function<void(const WindowInfo &)> onSelect,
    std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_windows(std::move(candidates))
    , m_stack(std::move(stack))
    , m_screenGeometry(screenGeometry)
    , m_onSelect(std::move(onSelect))
    , m_onCancel(std::move(onCancel))
{
    setWindowTitle(QStringLiteral("Framelark Window Picker"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(OverlayGlyphs::cameraCursor());
    if (!background.isNull()) {
        // The window's own dimming and the view's, as two layers: the
        // highlighted window loses only the view's.
        m_dimmedOnce = dimmed(background, 1);
        m_dimmedTwice = dimmed(background, 2);
    }
    setGeometry(screenGeometry);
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
    m_hoveredWindow = hit;
    update(before | hoverRegion());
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
    QRegion region;
    if (const auto r = highlightRect())
        region += r->adjusted(-6, -6, 6, 6).toAlignedRect();
    if (const auto label = labelRect())
        region += label->adjusted(-1, -1, 1, 1).toAlignedRect();
    return region;
}

void WindowPickerOverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    const auto r = highlightRect();
    if (!m_dimmedTwice.isNull()) {
        const double ratio = m_dimmedTwice.devicePixelRatio();
        painter.drawImage(dirty, m_dimmedTwice, QRectF(dirty.topLeft() * ratio, dirty.size() * ratio));
        if (r) {
            const QRectF shown = r->intersected(dirty);
            painter.drawImage(shown, m_dimmedOnce, QRectF(shown.topLeft() * ratio, shown.size() * ratio));
        }
    } else {
        painter.fillRect(dirty, Qt::black);
    }

    if (r) {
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
    drawInstructions(painter);
}

void WindowPickerOverlayView::drawInstructions(QPainter &painter) const
{
    const QFont font = OverlayStyle::font(16, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(instructionText), metrics.height());
    const QRectF box(width() / 2.0 - size.width() / 2, height() - 40 - size.height(), size.width(), size.height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, instructionText);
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
