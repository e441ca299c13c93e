#pragma once

#include <QRect>

#include <qcorotask.h>

#include <chrono>
#include <optional>

namespace framelark {

// Tells when windows of this program that are being taken off the screen are
// gone from what the screen shows, so that a grab after that cannot show
// them. Watched from just before the windows are hidden (see
// OwnWindows::departureOf).
class WindowDeparture
{
public:
    virtual ~WindowDeparture() = default;

    // No window of ours was on screen.
    virtual bool isEmpty() const = 0;
    // Finishes once the windows are gone from the screen within `within`
    // (native pixels of the screen; none: wherever they were), or `bound`
    // after they started to go, whichever comes first; true when the screen
    // showed they were gone. At once when nothing was on screen.
    virtual QCoro::Task<bool> gone(std::chrono::milliseconds bound, std::optional<QRect> within = std::nullopt) = 0;
};

} // namespace framelark
