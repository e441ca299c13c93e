#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <variant>

struct xcb_connection_t;

namespace framelark {

// Reads pixels from the X server over a connection of its own: into a reused
// shared-memory segment where the server offers MIT-SHM, with plain GetImage
// otherwise. One worker thread owns it; the pictures it hands out may be used
// anywhere and may outlive it.
class X11ImageGrabber
{
public:
    // A picture, or the description of what failed.
    using Result = std::variant<QImage, QString>;

    X11ImageGrabber();
    ~X11ImageGrabber();
    X11ImageGrabber(const X11ImageGrabber &) = delete;
    X11ImageGrabber &operator=(const X11ImageGrabber &) = delete;

    // The connection, opened on first use; null (and `error` set) when the
    // server can't be reached.
    xcb_connection_t *connection(QString *error = nullptr);
    quint32 root() const;

    // An area of a drawable (the root window, a window's pixmap) of the given
    // depth, in native pixels, without the cursor.
    Result grab(quint32 drawable, const QRect &area, int depth);
    // An area of the root window.
    Result grabRoot(const QRect &area);

    bool usesSharedMemory() const;
    // Lets go of the kept segments no picture shows (a screen's worth of
    // memory each), as when no grab has come for a while.
    void releaseSegments();
    // The segments kept for the next grab.
    int keptSegments() const;
    // Turns MIT-SHM off, as on a server that has none.
    void setSharedMemoryAllowed(bool allowed);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace framelark
