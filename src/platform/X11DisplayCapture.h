#pragma once

#include "platform/DisplayCapture.h"
#include "platform/Screens.h"

#include <memory>

class QThreadPool;

namespace framelark {

class X11ImageGrabber;

// Grabs a screen's area of the root window on a worker thread with an X
// connection of its own. The screen is looked up on the calling (main) thread.
class X11DisplayCapture : public DisplayCapture
{
public:
    explicit X11DisplayCapture(const Screens &screens);
    ~X11DisplayCapture() override;

    // Throws PlatformError when the X server can't deliver the picture.
    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) override;

    // Plain GetImage only, as on a server without MIT-SHM.
    void setSharedMemoryAllowed(bool allowed);

private:
    const Screens &m_screens;
    std::unique_ptr<QThreadPool> m_worker;
    std::shared_ptr<X11ImageGrabber> m_grabber;
};

} // namespace framelark
