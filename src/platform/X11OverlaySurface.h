#pragma once

#include "platform/OverlaySurface.h"
#include "platform/OverlaySurfaces.h"

#include <memory>

namespace framelark {

// Draws into one window of this program with the X server's help, for a
// full-screen overlay over a frozen screen. The window is mapped without a
// background, so it shows what was on the screen; the server dims that in
// place, and only the parts that change are composed here and sent as
// pixels. Showing the overlay then needs no screen-sized memory on either
// side: a fresh screen's worth of window memory costs about 0.1 s of page
// faults on many machines, and the server's own pass over the screen takes
// a few milliseconds. On Qt's own connection, so the requests keep their
// order with Qt's (the window's mapping first). Positions are the window's
// native pixels. Main thread only.
class X11OverlaySurface : public OverlaySurface
{
public:
    // `window`: the native window (QWindow::winId()).
    explicit X11OverlaySurface(quint32 window);
    ~X11OverlaySurface() override;
    X11OverlaySurface(const X11OverlaySurface &) = delete;
    X11OverlaySurface &operator=(const X11OverlaySurface &) = delete;

    // Whether the server can dim in place (the RENDER extension); without it
    // every part is composed by the caller.
    bool canDim() const override;
    void dim(const QRect &area, const QColor &colour) override;
    void put(const QImage &pixels, QPoint at) override;
    // Kept in a pixmap of the window's size in the server's memory, copied
    // there and back by the server: an area as large as a browser's window
    // on a 4K screen would otherwise be 12 MB composed and sent through the
    // socket.
    bool keepShown() override;
    void restore(const QRect &area) override;
    void flush() override;
    // Areas of the window whose pixels the server lost after the first
    // drawing went out (a window that covered it went away), in native
    // pixels, once the server has told all of one loss. Exposures from
    // before the first drawing are left out: it covered them, and sending
    // the whole screen again for the mapping's own exposure would hold the
    // overlay up for a tenth of a second.
    void onLostPixels(std::function<void(const QRect &pixels)> handler) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The overlay surfaces of the X11 desktop.
class X11OverlaySurfaces : public OverlaySurfaces
{
public:
    std::unique_ptr<OverlaySurface> surfaceFor(quint32 window) override
    {
        return std::make_unique<X11OverlaySurface>(window);
    }
};

} // namespace framelark
