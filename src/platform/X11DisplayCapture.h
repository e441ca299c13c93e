#pragma once

#include "platform/DisplayCapture.h"
#include "platform/Screens.h"

#include <QFuture>
#include <QTimer>

#include <chrono>
#include <memory>

class QThreadPool;

namespace framelark {

class X11ImageGrabber;

// Grabs a screen's area of the root window on a worker thread with an X
// connection of its own. The screen is looked up on the thread that made it,
// where it is used. The connection and its shared memory are made ready as soon as this object
// exists, so that the user's first capture finds them.
class X11DisplayCapture : public DisplayCapture
{
public:
    // What becomes of the pages of the shared bands grabs go through (4 MiB,
    // in this process and in the X server's) when grabs stop. Kept, they
    // spare the next grab bringing them back, 3 to 6 ms of page faults on
    // both sides that a hot key's overlay would wait for; given back, they
    // hold nothing while the program waits.
    enum class BandsAtRest { kept, givenBack };

    explicit X11DisplayCapture(const Screens &screens, BandsAtRest bandsAtRest = BandsAtRest::kept);
    ~X11DisplayCapture() override;

    // Throws PlatformError when the X server can't deliver the picture.
    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) override;
    // Reads only that part from the server, into memory of its own: the
    // memory kept for screen-sized pictures stays for them.
    QCoro::Task<std::optional<QImage>> captureDisplayPart(DisplayID id, QRect part) override;
    // Readies the part's memory on a worker, while the selection's overlay
    // leaves the screen.
    void expectGrabOfPart(DisplayID id, QRect part) override;
    // Readies the memory for a picture of the largest screen, and the
    // server's side of the grab, each on a worker of its own.
    void expectGrab() override;

    // Plain GetImage only, as on a server without MIT-SHM.
    void setSharedMemoryAllowed(bool allowed);
    // The server serves the grabber alone while it reads a part's bands.
    void setPartsInOneMoment(bool oneMoment) override;
    // The picture memory kept for the next grab is let go after this long
    // without one, and with it the heap's free memory and the library pages
    // brought in since the program settled (ProcessMemory).
    void setIdleRelease(std::chrono::milliseconds time) { m_idleRelease.setInterval(time); }
    // Bytes of picture memory kept for the next grab (of a screen or a part).
    qsizetype keptPictureBytes() const;
    // Bytes of the grab's shared memory in this process's memory.
    qsizetype residentSharedBytes() const;
    // Whether the next grab of the screen last grabbed is written by the X
    // server straight into memory kept for it.
    bool sharedPictureReady() const;

private:
    // `part` of the screen (native pixels from its corner), or all of it.
    QCoro::Task<std::optional<QImage>> grab(DisplayID id, std::optional<QRect> part);

    const Screens &m_screens;
    std::unique_ptr<QThreadPool> m_worker;
    // Fresh memory for the next picture, made ready while the worker has the
    // server copy the screen: after a long idle time each costs about as
    // long as the wait before a grab, one after the other they would not fit.
    // Its pages come in after it is set aside, while the grab writes into it.
    std::unique_ptr<QThreadPool> m_memoryWorker;
    QFuture<void> m_reservingMemory;
    QFuture<void> m_reservingPart;
    std::shared_ptr<X11ImageGrabber> m_grabber;
    struct Preparation;
    std::shared_ptr<Preparation> m_preparation;
    QTimer m_preparationPause;
    QTimer m_idleRelease;
};

} // namespace framelark
