#include "platform/X11ImageGrabber.h"

#include "platform/PlatformLogging.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <cstdlib>
#include <vector>

namespace framelark {

namespace {

// The connection stays open while a picture still lives in one of its
// segments, so the segment can be detached on the server as well.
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
    // Set while a picture shows the segment's bytes.
    std::atomic<bool> inUse {false};

    ~Segment()
    {
        xcb_shm_detach(connection->c, id);
        xcb_flush(connection->c);
        shmdt(address);
    }
};

// What a picture keeps of the memory it lies in.
struct SegmentRef {
    std::shared_ptr<Segment> segment;
};

void releaseSegment(void *info)
{
    auto *ref = static_cast<SegmentRef *>(info);
    ref->segment->inUse.store(false, std::memory_order_release);
    delete ref;
}

void releaseReply(void *info)
{
    std::free(info);
}

QString errorText(const char *what, const xcb_generic_error_t *error)
{
    return QStringLiteral("%1 failed (X error %2)").arg(QLatin1String(what)).arg(error ? error->error_code : 0);
}

// A 24-bit picture leaves the top byte of each pixel undefined; Qt expects
// 0xff there, or an opaque picture turns transparent when drawn.
void makeOpaque(uchar *bits, qsizetype stride, int width, int firstRow, int lastRow)
{
    for (int y = firstRow; y < lastRow; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + y * stride);
        int x = 0;
#if defined(__SSE2__)
        // The compiler leaves this loop scalar at -O2; by hand it keeps up
        // with the server's copy.
        const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
        for (; x + 16 <= width; x += 16) {
            auto *p = reinterpret_cast<__m128i *>(line + x);
            _mm_storeu_si128(p, _mm_or_si128(_mm_loadu_si128(p), alpha));
            _mm_storeu_si128(p + 1, _mm_or_si128(_mm_loadu_si128(p + 1), alpha));
            _mm_storeu_si128(p + 2, _mm_or_si128(_mm_loadu_si128(p + 2), alpha));
            _mm_storeu_si128(p + 3, _mm_or_si128(_mm_loadu_si128(p + 3), alpha));
        }
#endif
        for (; x < width; ++x)
            line[x] |= 0xff000000u;
    }
}

} // namespace

struct X11ImageGrabber::Private {
    std::shared_ptr<Connection> connection;
    QString connectionError;
    xcb_window_t root = 0;
    int rootDepth = 24;
    bool shmAvailable = false;
    bool shmAllowed = true;
    // Kept for the next grab; a segment still shown by a picture is skipped.
    std::vector<std::shared_ptr<Segment>> segments;
    static constexpr size_t keptSegments = 2;

    bool open()
    {
        if (connection)
            return true;
        int screenNumber = 0;
        xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            connectionError = QStringLiteral("Cannot connect to the X server");
            return false;
        }
        connection = std::make_shared<Connection>();
        connection->c = c;
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        root = it.data->root;
        rootDepth = it.data->root_depth;
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &xcb_shm_id);
        if (shm && shm->present) {
            xcb_shm_query_version_reply_t *version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
            shmAvailable = version != nullptr;
            std::free(version);
        }
        return true;
    }

    // A free segment of at least `size` bytes, made when none is at hand;
    // null when the server can't attach one (another IPC namespace).
    std::shared_ptr<Segment> segmentFor(size_t size)
    {
        for (const auto &s : segments)
            if (s->size >= size && !s->inUse.load(std::memory_order_acquire))
                return s;
        auto segment = makeSegment(size);
        if (!segment)
            return nullptr;
        // Keep the new one in place of a free one, or beside the others
        // while there is room; otherwise it lives only as long as its picture.
        auto freeOne = std::find_if(
            segments.begin(), segments.end(), [](const auto &s) { return !s->inUse.load(std::memory_order_acquire); });
        if (freeOne != segments.end())
            *freeOne = segment;
        else if (segments.size() < keptSegments)
            segments.push_back(segment);
        return segment;
    }

    std::shared_ptr<Segment> makeSegment(size_t size)
    {
        xcb_connection_t *c = connection->c;
        const int shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (shmId < 0)
            return nullptr;
        void *address = shmat(shmId, nullptr, 0);
        if (address == reinterpret_cast<void *>(-1)) {
            shmctl(shmId, IPC_RMID, nullptr);
            return nullptr;
        }
        const xcb_shm_seg_t id = xcb_generate_id(c);
        xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, id, shmId, false));
        // Once the server holds it, the segment goes when both sides detach.
        shmctl(shmId, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(address);
            qCInfo(lcPlatform) << "MIT-SHM segment refused by the X server; reading pixels with GetImage";
            shmAvailable = false;
            return nullptr;
        }
        auto segment = std::make_shared<Segment>();
        segment->connection = connection;
        segment->id = id;
        segment->address = address;
        segment->size = size;
        return segment;
    }
};

X11ImageGrabber::X11ImageGrabber()
    : d(std::make_unique<Private>())
{ }

X11ImageGrabber::~X11ImageGrabber() = default;

xcb_connection_t *X11ImageGrabber::connection(QString *error)
{
    if (!d->open()) {
        if (error)
            *error = d->connectionError;
        return nullptr;
    }
    // Errors of requests sent without a check (a window gone before it was
    // let go of) queue up as events; nothing else reads them.
    while (xcb_generic_event_t *event = xcb_poll_for_event(d->connection->c)) {
        if (event->response_type == 0)
            qCDebug(lcPlatform) << "X error" << reinterpret_cast<xcb_generic_error_t *>(event)->error_code
                                << "on a request sent unchecked";
        std::free(event);
    }
    return d->connection->c;
}

quint32 X11ImageGrabber::root() const
{
    return d->root;
}

bool X11ImageGrabber::usesSharedMemory() const
{
    return d->shmAvailable && d->shmAllowed;
}

void X11ImageGrabber::releaseSegments()
{
    d->segments.clear();
}

int X11ImageGrabber::keptSegments() const
{
    return int(d->segments.size());
}

void X11ImageGrabber::setSharedMemoryAllowed(bool allowed)
{
    d->shmAllowed = allowed;
}

X11ImageGrabber::Result X11ImageGrabber::grabRoot(const QRect &area)
{
    QString error;
    if (!connection(&error))
        return error;
    return grab(d->root, area, d->rootDepth);
}

X11ImageGrabber::Result X11ImageGrabber::grab(quint32 drawable, const QRect &area, int depth)
{
    QString error;
    xcb_connection_t *c = connection(&error);
    if (!c)
        return error;
    if (area.isEmpty())
        return QStringLiteral("Nothing to capture: the area is empty");

    const xcb_setup_t *setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            bitsPerPixel = it.data->bits_per_pixel;
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return QStringLiteral("Unsupported pixel format (depth %1, %2 bits per pixel)").arg(depth).arg(bitsPerPixel);
    const QImage::Format format = depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const qsizetype stride = qsizetype(area.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(area.height());

    QImage image;
    if (usesSharedMemory()) {
        if (auto segment = d->segmentFor(bytes)) {
            segment->inUse.store(true, std::memory_order_release);
            // In bands, all asked for at once: while the server copies one,
            // this thread makes the one before opaque, so the extra pass
            // over the picture costs little more than its last band.
            const int rowsPerBand = std::max(1, (1 << 19) / std::max(1, area.width()));
            std::vector<xcb_shm_get_image_cookie_t> cookies;
            for (int y = 0; y < area.height(); y += rowsPerBand)
                cookies.push_back(xcb_shm_get_image(c, drawable, area.x(), area.y() + y, area.width(),
                    std::min(rowsPerBand, area.height() - y), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id,
                    uint32_t(y * stride)));
            auto *bits = static_cast<uchar *>(segment->address);
            QString failure;
            for (size_t i = 0; i < cookies.size(); ++i) {
                xcb_generic_error_t *e = nullptr;
                auto *reply = xcb_shm_get_image_reply(c, cookies[i], &e);
                if (!reply) {
                    if (failure.isEmpty())
                        failure = errorText("Reading the screen", e);
                    std::free(e);
                    continue;
                }
                std::free(reply);
                const int first = int(i) * rowsPerBand;
                if (depth == 24 && failure.isEmpty())
                    makeOpaque(bits, stride, area.width(), first, std::min(first + rowsPerBand, area.height()));
            }
            if (!failure.isEmpty()) {
                segment->inUse.store(false, std::memory_order_release);
                return failure;
            }
            image = QImage(bits, area.width(), area.height(), stride, format, releaseSegment, new SegmentRef {segment});
            return image;
        }
    }
    if (image.isNull()) {
        xcb_generic_error_t *e = nullptr;
        auto *reply = xcb_get_image_reply(c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, area.x(), area.y(), area.width(), area.height(), ~0u),
            &e);
        if (!reply) {
            const QString text = errorText("Reading the screen", e);
            std::free(e);
            return text;
        }
        if (size_t(xcb_get_image_data_length(reply)) < bytes) {
            std::free(reply);
            return QStringLiteral("The X server sent a short picture");
        }
        // The reply's own buffer becomes the picture's memory.
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), stride, format, releaseReply, reply);
    }
    if (depth == 24)
        makeOpaque(image.bits(), image.bytesPerLine(), image.width(), 0, image.height());
    return image;
}

} // namespace framelark
