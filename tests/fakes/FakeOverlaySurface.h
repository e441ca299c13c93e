#pragma once

#include "platform/OverlaySurface.h"
#include "platform/OverlaySurfaces.h"

#include <QPainter>

#include <map>
#include <memory>

namespace framelark {

// A window's pixels kept in a picture: what the overlay drew is what the
// test reads. It dims as the X11 surface does, to the last bit.
class FakeOverlaySurface : public OverlaySurface
{
public:
    explicit FakeOverlaySurface(QImage &pixels)
        : m_pixels(pixels)
    { }

    bool canDim() const override { return true; }
    void dim(const QRect &area, const QColor &colour) override
    {
        const Dimming dimmed(colour);
        const QRect within = area.intersected(m_pixels.rect());
        for (int y = within.top(); y <= within.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_pixels.scanLine(y));
            for (int x = within.left(); x <= within.right(); ++x)
                line[x] = dimmed(line[x]);
        }
    }
    void put(const QImage &pixels, QPoint at) override
    {
        QPainter painter(&m_pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, pixels);
    }
    bool keepShown() override
    {
        m_kept = m_pixels.copy();
        return true;
    }
    void restore(const QRect &area) override
    {
        QPainter painter(&m_pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), m_kept, area);
    }
    void flush() override { }
    void onLostPixels(std::function<void(const QRect &)>) override { }

private:
    QImage &m_pixels;
    QImage m_kept;
};

// Surfaces over the windows' pictures, which start as the test's `screen`:
// a window mapped without a background shows the screen beneath it.
class FakeOverlaySurfaces : public OverlaySurfaces
{
public:
    std::unique_ptr<OverlaySurface> surfaceFor(quint32 window) override
    {
        QImage &pixels = windows[window];
        pixels = screen.convertToFormat(QImage::Format_RGB32);
        return std::make_unique<FakeOverlaySurface>(pixels);
    }

    // What the overlays' windows show at first, in native pixels.
    QImage screen;
    // Each window's pixels, by its native window.
    std::map<quint32, QImage> windows;
};

} // namespace framelark
