#pragma once

#include "platform/PictureMemory.h"

#include <QSize>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/shm.h>

#include <memory>
#include <mutex>

// The shared memory the X11 grabber hands the server: the bands' segments
// and the picture the server writes whole screens into, kept between
// grabs or lent to the picture it was grabbed into.
namespace framelark::X11SharedMemory {

// The connection stays open while a segment lives, so the segment can be
// detached on the server as well.
struct Connection {
    xcb_connection_t *c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

struct Segment {
    std::shared_ptr<Connection> connection;
    xcb_shm_seg_t id = 0;
    void *address = nullptr;
    size_t size = 0;

    ~Segment()
    {
        xcb_shm_detach(connection->c, id);
        xcb_flush(connection->c);
        shmdt(address);
    }
};

// Picture memory the X server writes into itself: a shared segment under a
// 32-bit pixmap, into which RENDER copies the root window and makes every
// pixel opaque in the same pass, as fast as the server's plain copy into
// shared memory and with no copy of ours after it. Shared memory gets no
// huge pages here, so the server's first write of each 4 KiB page costs it a
// fault (about 0.1 s for a 3840x2160 screen): that is paid band by band while
// nobody waits (prepareSharedPicture), never during a grab.
struct SharedPicture {
    std::shared_ptr<Segment> segment;
    xcb_pixmap_t pixmap = 0;
    xcb_render_picture_t target = 0;
    QSize size;
    // Rows the server has written once, its pages mapped on its side.
    int writtenRows = 0;

    bool ready() const { return writtenRows >= size.height(); }

    ~SharedPicture()
    {
        // The server lets the segment go once the pixmap over it has gone.
        xcb_connection_t *c = segment->connection->c;
        if (target)
            xcb_render_free_picture(c, target);
        if (pixmap)
            xcb_free_pixmap(c, pixmap);
        xcb_flush(c);
    }
};

// The one shared picture: kept for the next grab, lent to a picture, or none.
struct SharedSlot {
    std::mutex mutex;
    std::unique_ptr<SharedPicture> kept;
    bool lent = false;
    bool keeping = false;
    // The memory kept for pictures in bands, let go while this is kept.
    std::shared_ptr<PictureMemory> pictures;
};

// What a picture in shared memory holds, given back when the picture goes.
struct SharedLease {
    std::shared_ptr<SharedSlot> slot;
    std::unique_ptr<SharedPicture> picture;

    static void giveBack(void *info)
    {
        // The picture's memory goes with the lease unless it is kept.
        const std::unique_ptr<SharedLease> lease(static_cast<SharedLease *>(info));
        bool kept = false;
        {
            std::lock_guard lock(lease->slot->mutex);
            lease->slot->lent = false;
            if (lease->slot->keeping && !lease->slot->kept) {
                lease->slot->kept = std::move(lease->picture);
                kept = true;
            }
        }
        // One screen's memory waits for the next grab, not two: the other
        // is left to the system, which takes it when it needs memory.
        if (kept)
            lease->slot->pictures->releaseLazily();
    }
};

} // namespace framelark::X11SharedMemory
