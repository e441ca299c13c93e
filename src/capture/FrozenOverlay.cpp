/*
 * Draws an overlay view's pixels through a platform surface instead of Qt's painting, driven by
 * events from the view and its native window. The filter on the view calls shown() and hidden().
 * shown() moves the filter onto the view's current native window, and that window's first exposure
 * creates the surface, registers a lost-pixels callback and draws the first frame. After that,
 * render() turns logical areas into native pixel rectangles, has the view compose them, and
 * flushes. dim() is a standalone helper for matching the server's dimming.
 */
#include "capture/FrozenOverlay.h"

#include "platform/OverlaySurface.h"
#include "platform/OverlaySurfaces.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace framelark {

FrozenOverlay::FrozenOverlay(QWidget *view, OverlaySurfaces &surfaces, Drawing drawing)
    : QObject(view)
    , m_view(view)
    , m_surfaces(surfaces)
    , m_drawing(std::move(drawing))
{
    view->installEventFilter(this);
}

FrozenOverlay::~FrozenOverlay() = default;

void FrozenOverlay::shown()
{
    QWindow *window = m_view->window()->windowHandle();
    // Only a new window handle moves the filter, so exposures are watched on one window at a time;
    // a destroyed old window has already cleared the QPointer.
    if (window && window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        m_window->installEventFilter(this);
    }
}

void FrozenOverlay::hidden()
{
    // Dropping the surface and clearing the flag make the next exposure create a fresh surface and
    // draw a first frame again.
    m_surface.reset();
    m_firstFrameDrawn = false;
}

void FrozenOverlay::render(const QRegion &region)
{
    if (!m_surface || !m_firstFrameDrawn)
        return;
    const double ratio = m_drawing.pixelRatio();
    const QRect native(QPoint(0, 0), (QSizeF(m_view->size()) * ratio).toSize());
    for (const QRect &area : region.intersected(m_view->rect())) {
        // Scales the logical area out to whole native pixels and clips it to the view: ratio 1.5
        // turns (1,1,3,3) into (1.5,1.5,4.5,4.5), which aligns to (1,1,5,5).
        const QRect pixels
            = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect().intersected(native);
        if (!pixels.isEmpty())
            m_surface->put(m_drawing.compose(pixels), pixels.topLeft());
    }
    m_surface->flush();
}

void FrozenOverlay::dim(
    QImage &piece, QPoint origin, const QRectF &clear, const QColor &colour, int times, int timesInside)
{
    const OverlaySurface::Dimming dimmed(colour);
    for (int y = 0; y < piece.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(piece.scanLine(y));
        // Each pixel's centre decides whether it is inside: the clear range is half-open, so a
        // centre on the right or bottom edge counts as outside.
        const double centreY = origin.y() + y + 0.5;
        const bool rowInside = centreY >= clear.top() && centreY < clear.bottom();
        for (int x = 0; x < piece.width(); ++x) {
            const double centreX = origin.x() + x + 0.5;
            const bool inside = rowInside && centreX >= clear.left() && centreX < clear.right();
            for (int i = inside ? timesInside : times; i > 0; --i)
                line[x] = dimmed(line[x]);
        }
    }
}

bool FrozenOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Show)
        shown();
    else if (watched == m_view && event->type() == QEvent::Hide)
        hidden();
    // Only the first exposure draws here: Qt tells of the mapping twice, and
    // later losses come from the surface with their areas.
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed() && m_view->isVisible()
        && !m_firstFrameDrawn) {
        if (!m_surface) {
            m_surface = m_surfaces.surfaceFor(quint32(m_view->window()->winId()));
            // Lost pixels come in native units; dividing by the ratio and aligning outward gives
            // the logical area render() expects, which it scales back up.
            m_surface->onLostPixels([this](const QRect &pixels) {
                const double ratio = m_drawing.pixelRatio();
                render(QRectF(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio).toAlignedRect());
            });
        }
        m_firstFrameDrawn = true;
        m_drawing.firstFrame(*m_surface, (QSizeF(m_view->size()) * m_drawing.pixelRatio()).toSize());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace framelark
