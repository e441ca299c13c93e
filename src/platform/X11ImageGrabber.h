#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

struct xcb_connection_t;

namespace framelark {

// Reads pixels from the X server over a connection of its own. Where the
// server offers MIT-SHM, it copies the area band by band into two shared-memory
// segments (2 MiB each) attached for the grabber's life, and each band is
// copied on into the picture while the server fills the other segment; with
// plain GetImage otherwise. The pictures are in PictureMemory: huge pages,
// given back when the picture goes. A fresh shared segment would cost a page
// fault per 4 KiB on both sides of the connection (shared memory gets no huge
// pages), about 0.1 s each for a 3840x2160 screen, and keeping a screen-sized
// one would keep that much memory while the program waits; the two bands'
// pages, once there, stay while the program idles unless given back
// (releaseBandPages). While grabs follow each other, though, one
// screen-sized segment is made ready between them (prepareSharedPicture), and
// the server copies the next screen straight into it: the grab then costs
// what the server's own copy costs. One worker thread owns the grabber; the
// pictures it hands out may be used anywhere and may outlive it.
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
    // An area of the root window: a whole screen, taken again and again.
    Result grabRoot(const QRect &area);
    // A part of the root window taken once (a selection): through the bands
    // into ordinary memory, leaving the memory kept for whole screens to
    // them.
    Result grabRootPart(const QRect &area);

    bool usesSharedMemory() const;
    // Connects and attaches the shared segments, so that the first grab
    // finds them (their pages come when a grab is expected); false when the
    // server can't be reached.
    bool prepare();
    // Makes the shared segments' pages ready ahead of a grab of `size`, and
    // has the server copy the screen once when they were not there before
    // (its first copy through them is the slow one).
    void readyForGrab(QSize size);
    // Sets the memory for a picture of `size` aside ahead of its grab,
    // unless the grab will land in the shared picture. Pure memory work with
    // no X connection: it may run on a thread of its own, beside
    // readyForGrab(), and must be done before the grab.
    void reservePictureMemory(QSize size);
    // Then brings that memory's pages in, on several cores, while the grab
    // may already write into it: after a rest the system may have taken
    // them, and the grab need not wait for all of them before its first
    // band.
    void bringInPictureMemory();
    // The same for a part of `size` (grabRootPart); the part's grab takes it
    // when it is of that size.
    void reservePartMemory(QSize size);
    // Lets go of the memory kept for the next picture and of the
    // screen-sized shared picture, as when no grab has come for a while; the
    // bands' pages stay, and so does one picture's memory, given back lazily
    // (PictureMemory::releaseLazily) for the next grab to find unless the
    // system needed it meanwhile.
    void releasePictureMemory();
    // Lets go of the bands' pages in both processes, the bands staying
    // attached; the next grab brings them back first, which costs it a
    // fault per 4 KiB page on each side (3 to 6 ms for the two here).
    void releaseBandPages();
    // Lets go of the shared segments and of all picture memory, for a
    // grabber used rarely.
    void releaseSharedMemory();
    // Readies, one step per call, a screen-sized shared picture that the
    // next grab of the root area last grabbed is written into by the server
    // itself, with no copy of ours; true while steps remain. Each step is
    // short (a band of the server's first writes), so that a grab asked for
    // meanwhile waits for one step at most. Made only while grabs follow each
    // other; the memory kept for the next picture in its place is given back
    // lazily once it is ready, and it goes when grabs stop.
    bool prepareSharedPicture();
    bool sharedPictureReady() const;
    // Called, on whichever thread frees it, each time the memory of a picture
    // that the server could not write itself is kept for the next one: a
    // moment to prepare the shared picture.
    void setOnPictureKept(std::function<void()> onKept);
    // Bytes ready for the next picture.
    qsizetype keptPictureBytes() const;
    // Bytes of the shared segments' pages in this process's memory.
    qsizetype residentSharedBytes() const;
    // Turns MIT-SHM off, as on a server that has none.
    void setSharedMemoryAllowed(bool allowed);
    // The server serves this grabber alone while it reads a part in bands
    // (see X11DisplayCapture::setPartsInOneMoment).
    void setPartsHeldWhole(bool held);

private:
    enum class Purpose { wholeScreen, part, drawable };
    Result grab(quint32 drawable, const QRect &area, int depth, Purpose purpose);

    struct Private;
    std::unique_ptr<Private> m_private;
};

} // namespace framelark
