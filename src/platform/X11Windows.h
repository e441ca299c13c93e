#pragma once

#include "platform/Screens.h"
#include "platform/Windows.h"

#include <QTimer>

#include <chrono>
#include <memory>

class QThreadPool;

namespace framelark {

// The desktop's top-level windows over an X connection of its own, on a
// worker thread.
//
// The list follows the window manager's stacking list where there is one and
// the root's children otherwise. A window's picture comes from its Composite
// pixmap, so parts covered by other windows show its own content; the frame
// the window manager draws around it is included. Frames are reported in
// global logical coordinates, mapped through the screen they lie on.
class X11Windows : public Windows
{
public:
    explicit X11Windows(const Screens &screens);
    ~X11Windows() override;

    QCoro::Task<QList<WindowInfo>> listWindows() override;
    // Throws PlatformError when the X server can't deliver the picture.
    QCoro::Task<std::optional<QImage>> captureWindow(WindowID id) override;

    // How long a window's owner gets to paint the parts another window
    // covered, when it is captured without having been listed first.
    void setRepaintTime(std::chrono::milliseconds time) { m_repaintTime = time; }
    // How long the windows a listing redirected stay so when no capture
    // follows (a pick that was cancelled).
    void setRedirectionHoldTime(std::chrono::milliseconds time) { m_releaseRedirections.setInterval(time); }

    struct Worker;

private:
    const Screens &m_screens;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<Worker> m_worker;
    std::chrono::milliseconds m_repaintTime {100};
    QTimer m_releaseRedirections;
};

} // namespace framelark
