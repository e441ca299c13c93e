#pragma once

#include <QRect>

#include <qcorotask.h>

#include <chrono>
#include <optional>

class QWindow;

namespace framelark {

// This program's own windows taken out of the way of a screen grab, for as
// long as the hider lives (see OwnWindows::hide). A window with the property
// `keepInCapturesProperty` set to true stays.
class OwnWindowsHider
{
public:
    static constexpr const char *keepInCapturesProperty = "framelarkKeepInCaptures";
    // Set to true on a window for as long as a hider keeps it off the screen.
    static constexpr const char *hiddenForCaptureProperty = "framelarkHiddenForCapture";

    virtual ~OwnWindowsHider() = default;

    // Shows the hidden windows again, where they were, unless another hider
    // is still in force: then they come back with the last one. The
    // destructor does this too.
    virtual void restore() = 0;
    virtual int hiddenCount() const = 0;
    // Finishes once the screen shows nothing of the hidden windows within
    // `within` (native pixels), or `bound` after they were hidden; see
    // WindowDeparture.
    virtual QCoro::Task<bool> gone(std::chrono::milliseconds bound, std::optional<QRect> within = std::nullopt) = 0;

    // Marks a window to stay in pictures of the screen.
    static void keepInCaptures(QWindow *window);
    // Whether a hider has taken the window off the screen and will show it
    // again: to the user it is still open.
    static bool isHiddenForCapture(const QWindow *window);
};

} // namespace framelark
