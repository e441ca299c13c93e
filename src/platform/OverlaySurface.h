#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>

namespace framelark {

// Draws into one window of this program for a full-screen overlay over a
// frozen screen. The window is mapped without a background, so it shows
// what was on the screen; the surface dims that in place where it can, and
// only the parts that change are composed by the caller and sent as pixels.
// Positions are the window's native pixels. Main thread only.
class OverlaySurface
{
public:
    virtual ~OverlaySurface() = default;

    // Whether the surface can dim in place; without it every part is
    // composed by the caller.
    virtual bool canDim() const = 0;
    // Lays `colour` (its alpha the strength) over what the area shows.
    virtual void dim(const QRect &area, const QColor &colour) = 0;
    // Opaque pixels (RGB32) at `at`.
    virtual void put(const QImage &pixels, QPoint at) = 0;
    // Keeps what the window shows now, before anything is drawn over it, on
    // the surface's side, so that an area can show it again (restore) with
    // no pixels sent; false when it cannot.
    virtual bool keepShown() = 0;
    // Shows in `area` what keepShown() kept there.
    virtual void restore(const QRect &area) = 0;
    // Sends what was asked for.
    virtual void flush() = 0;
    // Areas of the window whose pixels were lost after the first drawing
    // went out (a window that covered it went away), in native pixels, once
    // all of one loss is known.
    virtual void onLostPixels(std::function<void(const QRect &pixels)> handler) = 0;

    // What dim() makes of a pixel, for the parts the caller composes: both
    // must agree to the last bit. A table per channel, made once per colour.
    class Dimming
    {
    public:
        explicit Dimming(const QColor &colour);
        QRgb operator()(QRgb pixel) const
        {
            return qRgb(m_red[qRed(pixel)], m_green[qGreen(pixel)], m_blue[qBlue(pixel)]);
        }

    private:
        std::array<quint8, 256> m_red;
        std::array<quint8, 256> m_green;
        std::array<quint8, 256> m_blue;
    };
};

} // namespace framelark
