#pragma once

#include "platform/OwnWindowsHider.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace framelark {

class X11WindowDeparture;

// Takes this program's own windows out of the way of a screen grab: X11 can't
// leave windows out of a picture, so the visible top-level windows over the
// area are hidden and shown again when the hider goes; gone() says when the
// screen no longer shows them.
class X11OwnWindowsHider : public OwnWindowsHider
{
public:
    // `area` in global logical coordinates.
    explicit X11OwnWindowsHider(const QRect &area);
    ~X11OwnWindowsHider() override;
    X11OwnWindowsHider(const X11OwnWindowsHider &) = delete;
    X11OwnWindowsHider &operator=(const X11OwnWindowsHider &) = delete;

    void restore() override;
    int hiddenCount() const override { return int(m_hidden.size()); }
    QCoro::Task<bool> gone(std::chrono::milliseconds bound, std::optional<QRect> within = std::nullopt) override;

    // The windows a hider of `area` (global logical coordinates) takes away:
    // ours that are shown over it.
    static QList<QWindow *> windowsOver(const QRect &area);

    // A window taken off the screen and where it was.
    struct Hidden {
        QPointer<QWindow> window;
        QRect geometry;
    };

private:
    QList<Hidden> m_hidden;
    std::unique_ptr<X11WindowDeparture> m_departure;
    bool m_active = false;
};

} // namespace framelark
