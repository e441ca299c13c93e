#pragma once

#include "platform/DisplayCapture.h"
#include "platform/PlatformIds.h"
#include "platform/Screens.h"

#include <QImage>

#include <qcorotask.h>

#include <chrono>
#include <optional>

namespace framelark {

class OwnWindows;

// Takes one picture of a whole display, optionally without this program's own
// windows. Keeps no state between calls; grabs are serialised by the display
// capture layer's worker, and a call waiting for the X server never keeps
// another from starting.
class ScreenCaptureService
{
public:
    ScreenCaptureService(DisplayCapture &capture, const Screens &screens, OwnWindows &ownWindows);

    // The display's picture in native pixels, its devicePixelRatio that of
    // the screen, so its point size is the display's logical size. Throws
    // CaptureError::displayNotFound for an id no screen has, and the X
    // server's failure (PlatformError) as it comes. With `part`, only that
    // part of the display (native pixels from its top-left corner), and only
    // our windows over it need have left the screen.
    QCoro::Task<QImage> captureDisplay(
        DisplayID displayID, bool excludingOwnApp, std::optional<QRect> part = std::nullopt);

    // How long the windows our hidden ones uncovered get at most to draw
    // themselves again before the grab (on a desktop without a compositor
    // nothing holds their pictures meanwhile); the grab goes as soon as the
    // screen shows they have.
    void setRepaintTime(std::chrono::milliseconds time) { m_repaintTime = time; }

private:
    DisplayCapture &m_capture;
    const Screens &m_screens;
    OwnWindows &m_ownWindows;
    std::chrono::milliseconds m_repaintTime {100};
};

} // namespace framelark
