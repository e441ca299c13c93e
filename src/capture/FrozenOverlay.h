#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace framelark {

class OverlaySurface;
class OverlaySurfaces;

// Draws a full-screen overlay view over the frozen screen its window covers,
// through an OverlaySurface rather than Qt's window memory (the view
// draws nothing through Qt: WA_PaintOnScreen, no paint engine). It watches the
// view's window: the first exposure is the window coming up over the screen
// it shows, drawn by the view's first frame (the server dims in place, the
// decorations go from the view); areas lost later (another window went away)
// get their pixels again, as the view composes them. Main thread only.
class FrozenOverlay : public QObject
{
    Q_OBJECT

public:
    struct Drawing {
        // The first frame on the surface, for an area of the given native
        // size.
        std::function<void(OverlaySurface &surface, QSize pixels)> firstFrame;
        // The window's pixels in an area (native pixels), composed by the view.
        std::function<QImage(const QRect &pixels)> compose;
        // Native pixels per logical one.
        std::function<double()> pixelRatio;
    };

    // `surfaces`: where the view's window gets its surface.
    FrozenOverlay(QWidget *view, OverlaySurfaces &surfaces, Drawing drawing);
    ~FrozenOverlay() override;

    // Each showing of the view starts afresh (the overlay watches the view's
    // show and hide events). hidden() is also for the view's destructor:
    // the surface goes before its window.
    void hidden();
    // Sends the area's pixels (view coordinates) once the first frame is up.
    void render(const QRegion &region);
    // The surface once the first frame is up, for a view that has the
    // surface change an area in place; null before.
    OverlaySurface *surface() const { return m_firstFrameDrawn ? m_surface.get() : nullptr; }

    // Lays the dimming colour `times` times over each pixel of `piece` (whose
    // top-left is at `origin` in native pixels) outside `clear`, and
    // `timesInside` times over those whose centre lies in it, exactly as the
    // server dims the first frame.
    static void dim(
        QImage &piece, QPoint origin, const QRectF &clear, const QColor &colour, int times, int timesInside = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown();

    QWidget *m_view;
    OverlaySurfaces &m_surfaces;
    Drawing m_drawing;
    QPointer<QWindow> m_window;
    std::unique_ptr<OverlaySurface> m_surface;
    bool m_firstFrameDrawn = false;
};

} // namespace framelark
