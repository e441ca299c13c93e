#include "platform/X11ImageGrabber.h"

#include "imaging/ImageMemory.h"
#include "platform/PictureMemory.h"
#include "platform/PlatformLogging.h"
#include "platform/X11SharedMemory.h"

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace framelark {

using namespace X11SharedMemory;

namespace {

QString errorText(const char *what, const xcb_generic_error_t *error)
{
    return QStringLiteral("%1 failed (X error %2)").arg(QLatin1String(what)).arg(error ? error->error_code : 0);
}

// Copies 24-bit pixels and makes them opaque in the same pass (`to` may be
// `from`). The server leaves the top byte of each pixel undefined; Qt expects
// 0xff there, or an opaque picture turns transparent when drawn.
void copyOpaque(uchar *to, const uchar *from, size_t bytes)
{
    size_t i = 0;
#if defined(__SSE2__)
    // The compiler leaves this loop scalar at -O2; by hand it keeps up with
    // the server's copy. Into another picture the stores bypass the cache:
    // the picture is not read again soon, and its lines need not be fetched
    // before they are overwritten, which halves the traffic.
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    const bool streaming = to != from && reinterpret_cast<uintptr_t>(to) % 16 == 0;
    for (; i + 64 <= bytes; i += 64) {
        const auto *p = reinterpret_cast<const __m128i *>(from + i);
        auto *q = reinterpret_cast<__m128i *>(to + i);
        const __m128i a = _mm_or_si128(_mm_loadu_si128(p), alpha);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(p + 1), alpha);
        const __m128i c = _mm_or_si128(_mm_loadu_si128(p + 2), alpha);
        const __m128i d = _mm_or_si128(_mm_loadu_si128(p + 3), alpha);
        if (streaming) {
            _mm_stream_si128(q, a);
            _mm_stream_si128(q + 1, b);
            _mm_stream_si128(q + 2, c);
            _mm_stream_si128(q + 3, d);
        } else {
            _mm_storeu_si128(q, a);
            _mm_storeu_si128(q + 1, b);
            _mm_storeu_si128(q + 2, c);
            _mm_storeu_si128(q + 3, d);
        }
    }
    if (streaming)
        _mm_sfence();
#endif
    for (; i + 4 <= bytes; i += 4) {
        quint32 pixel;
        std::memcpy(&pixel, from + i, 4);
        pixel |= 0xff000000u;
        std::memcpy(to + i, &pixel, 4);
    }
}

} // namespace

namespace {

// The server serves this connection alone while it lives, where `hold`. A
// picture read in bands is many requests, and between two of them a window
// may draw: a page scrolling under a scrolling capture then showed one band
// from before the move and the next from after it, a frame that fits
// nowhere. Held only where asked, for parts (a scrolling capture's frames):
// held for the bands of a whole 4K screen or window on a busy machine, the
// server served nobody else for seconds, this program's own windows
// included.
class ServerHeld
{
public:
    ServerHeld(xcb_connection_t *c, bool hold)
        : m_c(hold ? c : nullptr)
    {
        if (m_c)
            xcb_grab_server(m_c);
    }
    ~ServerHeld()
    {
        if (!m_c)
            return;
        xcb_ungrab_server(m_c);
        xcb_flush(m_c);
    }
    ServerHeld(const ServerHeld &) = delete;
    ServerHeld &operator=(const ServerHeld &) = delete;

private:
    xcb_connection_t *m_c;
};

} // namespace

struct X11ImageGrabber::Private {
    std::shared_ptr<Connection> connection;
    QString connectionError;
    xcb_window_t root = 0;
    int rootDepth = 24;
    QSize rootSize;
    bool shmAvailable = false;
    bool shmAllowed = true;
    // Parts are read with the server held (setPartsHeldWhole).
    bool partsHeldWhole = false;
    // The two segments the server copies bands into, in turns.
    std::vector<std::shared_ptr<Segment>> bands;
    std::shared_ptr<PictureMemory> pictures = PictureMemory::create();
    static constexpr int bandSegments = 2;
    // Each band is a round trip, and on a busy machine each costs both
    // processes a wait for a core: 16 bands for a 3840x2160 screen rather
    // than 127 of 256 KiB halve the grab under load.
    static constexpr size_t bandBytes = size_t(2) << 20;
    // Plain GetImage bands stay under the size from which malloc maps each
    // block on its own (and faults its pages in afresh every time).
    static constexpr size_t getImageBandBytes = size_t(512) << 10;
    static constexpr int getImageBandsInFlight = 3;
    // Whether both sides have the segments' pages. Once they have, the pages
    // stay while the program idles unless given back (giveBackBandPages): 4
    // MiB shared by both processes, where touching them afresh after an idle
    // time costs each side a fault per 4 KiB page before the first band.
    bool bandsTouched = false;
    // Whether the server has copied the screen through the segments since
    // they were attached: its first copy through segments it has just been
    // given is the slow one.
    bool bandsRehearsed = false;
    // Screen-sized memory the server writes root grabs into itself, made
    // ready while grabs follow each other (see SharedPicture).
    std::shared_ptr<SharedSlot> shared = std::make_shared<SharedSlot>();
    bool sharedPixmaps = false;
    // The server refused a shared picture once: bands only from then on.
    bool sharedPictureRefused = false;
    xcb_visualid_t rootVisual = 0;
    xcb_render_pictformat_t rootFormat = 0;
    xcb_render_pictformat_t opaqueTargetFormat = 0;
    xcb_render_picture_t rootPicture = 0;
    // The last area of the root grabbed: the shared picture is made for it.
    QRect lastRootArea;
    // Memory made ready for the next part (reservePartMemory); any thread.
    mutable std::mutex partMutex;
    QImage reservedPart;
    // Memory for parts, the last freed one kept for the next: a scrolling
    // capture grabs its region several times a frame, and each grab in
    // fresh memory had the kernel find and clear some 10 MB of pages.
    std::shared_ptr<PictureMemory> parts = PictureMemory::create();
    static constexpr size_t smallestPooledPart = size_t(256) << 10;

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
        rootVisual = it.data->root_visual;
        rootSize = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &xcb_shm_id);
        if (shm && shm->present) {
            xcb_shm_query_version_reply_t *version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
            shmAvailable = version != nullptr;
            sharedPixmaps = version && version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
            std::free(version);
        }
        return true;
    }

    // The band segments, made when missing; false when the server can't
    // attach them (another IPC namespace). Their pages come with touchBands.
    bool ensureBands()
    {
        if (bands.empty()) {
            for (int i = 0; i < bandSegments; ++i) {
                auto segment = makeSegment(bandBytes);
                if (!segment) {
                    bands.clear();
                    return false;
                }
                bands.push_back(std::move(segment));
            }
            bandsTouched = false;
            bandsRehearsed = false;
        }
        return true;
    }

    // Fills each segment once from each side, so that its pages exist in
    // both processes before a grab needs them: 4 KiB pages of shared memory,
    // each a fault on each side the first time.
    void touchBands()
    {
        if (bandsTouched)
            return;
        const quint16 width = quint16(std::min<size_t>(1024, size_t(rootSize.width())));
        const quint16 rows
            = quint16(std::min<size_t>(bandBytes / 4 / std::max<quint16>(width, 1), size_t(rootSize.height())));
        for (const auto &segment : bands) {
            populatePages(segment->address, segment->size);
            std::free(xcb_shm_get_image_reply(connection->c,
                xcb_shm_get_image(
                    connection->c, root, 0, 0, width, rows, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
                nullptr));
        }
        bandsTouched = true;
    }

    // Lets go of the segments' pages in both processes, the segments staying
    // attached. The next grab has them brought back first (touchBands).
    void giveBackBandPages()
    {
        // Shared memory is a file of the system's: its pages go when a hole
        // is punched in it, whoever has it mapped.
        for (const auto &segment : bands)
            if (::madvise(segment->address, segment->size, MADV_REMOVE) != 0)
                qCDebug(lcPlatform) << "The shared bands' pages could not be let go:" << std::strerror(errno);
        bandsTouched = false;
    }

    // Has the server copy `area` of the root through the bands once, without
    // reading the pixels. After a long idle time the server's first copy of
    // the screen is several times slower than the next (about 30 ms against
    // 4 for 3840x2160 here): this one is taken while the user waits anyway.
    void rehearseGrab(const QRect &area)
    {
        const size_t stride = size_t(area.width()) * 4;
        if (area.isEmpty() || stride > bandBytes || bands.empty())
            return;
        xcb_connection_t *c = connection->c;
        const int rowsPerBand = int(bandBytes / stride);
        std::vector<xcb_shm_get_image_cookie_t> cookies;
        for (int y = 0; y < area.height(); y += rowsPerBand)
            cookies.push_back(xcb_shm_get_image(c, root, qint16(area.x()), qint16(area.y() + y), quint16(area.width()),
                quint16(std::min(rowsPerBand, area.height() - y)), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                bands[cookies.size() % bands.size()]->id, 0));
        for (const auto cookie : cookies)
            std::free(xcb_shm_get_image_reply(c, cookie, nullptr));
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

    // The picture formats of the root window and of a 32-bit pixmap, and a
    // picture of the root that includes its windows; false without RENDER.
    bool ensureRootPicture()
    {
        if (rootPicture)
            return true;
        xcb_connection_t *c = connection->c;
        const xcb_query_extension_reply_t *render = xcb_get_extension_data(c, &xcb_render_id);
        if (!render || !render->present)
            return false;
        auto *formats = xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
        if (!formats)
            return false;
        for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem;
             xcb_render_pictforminfo_next(&it)) {
            const xcb_render_pictforminfo_t &f = *it.data;
            if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 32 && f.direct.alpha_mask == 0xff
                && f.direct.alpha_shift == 24 && f.direct.red_mask == 0xff && f.direct.red_shift == 16
                && f.direct.green_shift == 8 && f.direct.blue_shift == 0)
                opaqueTargetFormat = f.id;
        }
        for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
             xcb_render_pictscreen_next(&screen))
            for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
                 xcb_render_pictdepth_next(&depth))
                for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                     xcb_render_pictvisual_next(&visual))
                    if (visual.data->visual == rootVisual)
                        rootFormat = visual.data->format;
        std::free(formats);
        if (!rootFormat || !opaqueTargetFormat)
            return false;
        rootPicture = xcb_generate_id(c);
        const quint32 includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
        xcb_render_create_picture(c, rootPicture, root, rootFormat, XCB_RENDER_CP_SUBWINDOW_MODE, &includeInferiors);
        return true;
    }

    // A shared picture of `size`, its pages there on this side (one call,
    // about 16 ms for 3840x2160); none when the server can't have one.
    std::unique_ptr<SharedPicture> makeSharedPicture(QSize size)
    {
        if (!sharedPixmaps || !ensureRootPicture())
            return nullptr;
        xcb_connection_t *c = connection->c;
        auto segment = makeSegment(size_t(size.width()) * 4 * size_t(size.height()));
        if (!segment)
            return nullptr;
        populatePages(segment->address, segment->size);
        auto picture = std::make_unique<SharedPicture>();
        picture->segment = std::move(segment);
        picture->size = size;
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_generic_error_t *error = xcb_request_check(c,
            xcb_shm_create_pixmap_checked(
                c, pixmap, root, quint16(size.width()), quint16(size.height()), 32, picture->segment->id, 0));
        if (error) {
            std::free(error);
            return nullptr;
        }
        picture->pixmap = pixmap;
        picture->target = xcb_generate_id(c);
        xcb_render_create_picture(c, picture->target, pixmap, opaqueTargetFormat, 0, nullptr);
        return picture;
    }

    // Has the server copy `rows` rows of `area` of the root, from `firstRow`
    // on, into the shared picture, and waits until it has.
    bool writeRows(SharedPicture &picture, const QRect &area, int firstRow, int rows)
    {
        xcb_connection_t *c = connection->c;
        xcb_generic_error_t *error = xcb_request_check(c,
            xcb_render_composite_checked(c, XCB_RENDER_PICT_OP_SRC, rootPicture, XCB_NONE, picture.target,
                qint16(area.x()), qint16(area.y() + firstRow), 0, 0, 0, qint16(firstRow), quint16(area.width()),
                quint16(rows)));
        if (!error)
            return true;
        qCInfo(lcPlatform) << "The X server refused to copy the screen into shared memory (X error" << error->error_code
                           << "); grabbing through bands";
        std::free(error);
        sharedPictureRefused = true;
        return false;
    }

    // The area of the root straight into the kept shared picture when it is
    // ready and of that size; a null picture otherwise.
    QImage grabIntoSharedPicture(const QRect &area, QImage::Format format)
    {
        std::unique_ptr<SharedPicture> picture;
        {
            std::lock_guard lock(shared->mutex);
            shared->keeping = true;
            if (shared->kept && shared->kept->ready() && shared->kept->size == area.size()) {
                picture = std::move(shared->kept);
                shared->lent = true;
            }
        }
        if (!picture)
            return {};
        if (!writeRows(*picture, area, 0, area.height())) {
            std::lock_guard lock(shared->mutex);
            shared->lent = false;
            return {};
        }
        uchar *bits = static_cast<uchar *>(picture->segment->address);
        auto *lease = new SharedLease {shared, std::move(picture)};
        return QImage(
            bits, area.width(), area.height(), qsizetype(area.width()) * 4, format, SharedLease::giveBack, lease);
    }

    // Lets go of the kept shared picture; one lent to a picture goes with it.
    void dropSharedPicture()
    {
        std::unique_ptr<SharedPicture> unneeded;
        std::lock_guard lock(shared->mutex);
        shared->keeping = false;
        unneeded = std::move(shared->kept);
    }

    bool sharedPictureReadyFor(QSize size) const
    {
        std::lock_guard lock(shared->mutex);
        return shared->kept && shared->kept->ready() && shared->kept->size == size;
    }

    // Memory for a picture: screen-sized ones in the picture memory, where
    // the next grab finds it again; a part in memory of its own, made ready
    // for it where it was expected (its fresh pages would cost the grab more
    // than the server's copy).
    QImage newPicture(QSize size, QImage::Format format, bool inPictureMemory)
    {
        if (inPictureMemory)
            return pictures->picture(size, format);
        QImage reserved = takeReservedPart(size);
        if (!reserved.isNull() && reserved.reinterpretAsFormat(format))
            return reserved;
        // A small part comes from the heap, as any small picture does.
        if (size_t(size.width()) * 4 * size_t(size.height()) < smallestPooledPart)
            return allocatePackedImage(size, format);
        return parts->picture(size, format);
    }

    // The memory made ready for a part of `size` (any size: whatever there
    // is); a null picture when there is none.
    QImage takeReservedPart(std::optional<QSize> size = std::nullopt)
    {
        std::lock_guard lock(partMutex);
        if (size && reservedPart.size() != *size)
            return {};
        return std::exchange(reservedPart, QImage());
    }

    // The area through the band segments into a new picture; a null picture
    // (and nothing else done) when the segments are not at hand.
    X11ImageGrabber::Result grabInBands(
        quint32 drawable, const QRect &area, int depth, QImage::Format format, bool inPictureMemory)
    {
        const size_t stride = size_t(area.width()) * 4;
        if (stride > bandBytes || !ensureBands())
            return QImage();
        touchBands();
        QImage image = newPicture(area.size(), format, inPictureMemory);
        if (image.isNull())
            return QStringLiteral("Not enough memory for a picture of %1x%2").arg(area.width()).arg(area.height());
        xcb_connection_t *c = connection->c;
        const ServerHeld held(c, !inPictureMemory && partsHeldWhole);
        const int rowsPerBand = int(bandBytes / stride);
        const int bandCount = (area.height() + rowsPerBand - 1) / rowsPerBand;
        const auto rowsOf = [&](int band) { return std::min(rowsPerBand, area.height() - band * rowsPerBand); };
        const auto request = [&](int band) {
            return xcb_shm_get_image(c, drawable, qint16(area.x()), qint16(area.y() + band * rowsPerBand),
                quint16(area.width()), quint16(rowsOf(band)), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                bands[size_t(band % bandSegments)]->id, 0);
        };
        std::vector<xcb_shm_get_image_cookie_t> cookies(static_cast<size_t>(bandCount));
        for (int band = 0; band < std::min(bandSegments, bandCount); ++band)
            cookies[size_t(band)] = request(band);
        QString failure;
        for (int band = 0; band < bandCount; ++band) {
            xcb_generic_error_t *e = nullptr;
            auto *reply = xcb_shm_get_image_reply(c, cookies[size_t(band)], &e);
            if (!reply) {
                failure = errorText("Reading the screen", e);
                std::free(e);
                // The bands after this one are on their way already.
                for (int next = band + 1; next < std::min(band + bandSegments, bandCount); ++next)
                    xcb_discard_reply(c, cookies[size_t(next)].sequence);
                break;
            }
            std::free(reply);
            // While the server fills the other segment with the next band,
            // this one goes into the picture.
            const auto *from = static_cast<const uchar *>(bands[size_t(band % bandSegments)]->address);
            uchar *to = image.bits() + qsizetype(band) * rowsPerBand * qsizetype(stride);
            const size_t bytes = size_t(rowsOf(band)) * stride;
            if (depth == 24)
                copyOpaque(to, from, bytes);
            else
                std::memcpy(to, from, bytes);
            if (band + bandSegments < bandCount)
                cookies[size_t(band + bandSegments)] = request(band + bandSegments);
        }
        if (!failure.isEmpty())
            return failure;
        bandsRehearsed = true;
        return image;
    }

    // The area with plain GetImage, band by band into the picture memory, a
    // few bands on their way at once. One reply for the whole area would be
    // a fresh buffer of the picture's size, a page fault per 4 KiB of it
    // (about 0.3 s for 5120x2880), and its pixels made opaque in a second
    // pass; bands this small come and go in memory the heap keeps.
    X11ImageGrabber::Result grabWithGetImage(
        quint32 drawable, const QRect &area, int depth, QImage::Format format, bool inPictureMemory)
    {
        QImage image = newPicture(area.size(), format, inPictureMemory);
        if (image.isNull())
            return QStringLiteral("Not enough memory for a picture of %1x%2").arg(area.width()).arg(area.height());
        xcb_connection_t *c = connection->c;
        const ServerHeld held(c, !inPictureMemory && partsHeldWhole);
        const size_t stride = size_t(area.width()) * 4;
        const int rowsPerBand = int(std::max<size_t>(1, getImageBandBytes / stride));
        const int bandCount = (area.height() + rowsPerBand - 1) / rowsPerBand;
        const auto rowsOf = [&](int band) { return std::min(rowsPerBand, area.height() - band * rowsPerBand); };
        const auto request = [&](int band) {
            return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, qint16(area.x()),
                qint16(area.y() + band * rowsPerBand), quint16(area.width()), quint16(rowsOf(band)), ~0u);
        };
        std::vector<xcb_get_image_cookie_t> cookies(static_cast<size_t>(bandCount));
        for (int band = 0; band < std::min(getImageBandsInFlight, bandCount); ++band)
            cookies[size_t(band)] = request(band);
        QString failure;
        int band = 0;
        for (; band < bandCount; ++band) {
            xcb_generic_error_t *e = nullptr;
            auto *reply = xcb_get_image_reply(c, cookies[size_t(band)], &e);
            const size_t bytes = size_t(rowsOf(band)) * stride;
            if (!reply || size_t(xcb_get_image_data_length(reply)) < bytes) {
                failure = reply ? QStringLiteral("The X server sent a short picture") : errorText("Reading the screen", e);
                std::free(e);
                std::free(reply);
                break;
            }
            if (band + getImageBandsInFlight < bandCount)
                cookies[size_t(band + getImageBandsInFlight)] = request(band + getImageBandsInFlight);
            uchar *to = image.bits() + qsizetype(band) * rowsPerBand * qsizetype(stride);
            if (depth == 24)
                copyOpaque(to, xcb_get_image_data(reply), bytes);
            else
                std::memcpy(to, xcb_get_image_data(reply), bytes);
            std::free(reply);
        }
        if (failure.isEmpty())
            return image;
        // The bands after the failed one are on their way already.
        for (int next = band + 1; next < std::min(band + getImageBandsInFlight, bandCount); ++next)
            xcb_discard_reply(c, cookies[size_t(next)].sequence);
        return failure;
    }
};

X11ImageGrabber::X11ImageGrabber()
    : m_private(std::make_unique<Private>())
{
    m_private->shared->pictures = m_private->pictures;
}

X11ImageGrabber::~X11ImageGrabber() = default;

xcb_connection_t *X11ImageGrabber::connection(QString *error)
{
    if (!m_private->open()) {
        if (error)
            *error = m_private->connectionError;
        return nullptr;
    }
    // Errors of requests sent without a check (a window gone before it was
    // let go of) queue up as events; nothing else reads them.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_private->connection->c)) {
        if (event->response_type == 0)
            qCDebug(lcPlatform) << "X error" << reinterpret_cast<xcb_generic_error_t *>(event)->error_code
                                << "on a request sent unchecked";
        std::free(event);
    }
    return m_private->connection->c;
}

quint32 X11ImageGrabber::root() const
{
    return m_private->root;
}

bool X11ImageGrabber::usesSharedMemory() const
{
    return m_private->shmAvailable && m_private->shmAllowed;
}

bool X11ImageGrabber::prepare()
{
    if (!connection())
        return false;
    if (usesSharedMemory())
        m_private->ensureBands();
    return true;
}

void X11ImageGrabber::readyForGrab(QSize size)
{
    if (usesSharedMemory() && connection() && m_private->ensureBands())
        m_private->touchBands();
    {
        std::lock_guard lock(m_private->shared->mutex);
        m_private->shared->keeping = true;
    }
    if (m_private->sharedPictureReadyFor(size))
        return;
    // The server's first copy through bands it has just been given is the
    // slow one; bands it has written before need no rehearsal, which would
    // hold the grab up by a whole copy of the screen.
    if (usesSharedMemory() && !m_private->bandsRehearsed && m_private->bandsTouched) {
        const QRect last = m_private->lastRootArea;
        m_private->rehearseGrab(last.size() == size ? last : QRect(QPoint(0, 0), size));
        m_private->bandsRehearsed = true;
    }
}

void X11ImageGrabber::reservePictureMemory(QSize size)
{
    if (!m_private->sharedPictureReadyFor(size))
        m_private->pictures->setAside(size);
}

void X11ImageGrabber::bringInPictureMemory()
{
    m_private->pictures->bringInPages();
}

void X11ImageGrabber::reservePartMemory(QSize size)
{
    QImage image = allocatePackedImage(size, QImage::Format_RGB32);
    if (image.isNull())
        return;
    populatePagesInParallel(image.bits(), size_t(image.sizeInBytes()));
    std::lock_guard lock(m_private->partMutex);
    m_private->reservedPart = std::move(image);
}

void X11ImageGrabber::releasePictureMemory()
{
    m_private->takeReservedPart();
    m_private->parts->release();
    m_private->pictures->releaseLazily();
    m_private->dropSharedPicture();
}

void X11ImageGrabber::releaseBandPages()
{
    m_private->giveBackBandPages();
}

void X11ImageGrabber::releaseSharedMemory()
{
    m_private->takeReservedPart();
    m_private->pictures->release();
    m_private->dropSharedPicture();
    m_private->bands.clear();
}

void X11ImageGrabber::setOnPictureKept(std::function<void()> onKept)
{
    m_private->pictures->setOnKept(std::move(onKept));
}

bool X11ImageGrabber::prepareSharedPicture()
{
    Private &d = *m_private;
    if (!usesSharedMemory() || d.sharedPictureRefused || d.lastRootArea.isEmpty() || !connection())
        return false;
    std::unique_ptr<SharedPicture> unneeded;
    {
        std::lock_guard lock(d.shared->mutex);
        if (!d.shared->keeping || d.shared->lent)
            return false;
        if (d.shared->kept && d.shared->kept->size != d.lastRootArea.size())
            unneeded = std::move(d.shared->kept);
    }
    unneeded.reset();
    // Nothing lent, so the kept picture is this thread's alone from here on.
    SharedPicture *picture = d.shared->kept.get();
    if (!picture) {
        std::unique_ptr<SharedPicture> made = d.makeSharedPicture(d.lastRootArea.size());
        if (!made) {
            qCInfo(lcPlatform) << "No screen-sized shared memory from the X server; grabbing through bands";
            d.sharedPictureRefused = true;
            return false;
        }
        std::lock_guard lock(d.shared->mutex);
        d.shared->kept = std::move(made);
        return true;
    }
    if (picture->ready()) {
        d.pictures->releaseLazily();
        return false;
    }
    // A band at a time: each costs the server a few milliseconds of page
    // faults, short enough that nobody notices, and a grab asked for
    // meanwhile goes between two of them.
    const int rows = std::min(
        picture->size.height() - picture->writtenRows, int(Private::bandBytes / (size_t(picture->size.width()) * 4)));
    if (!d.writeRows(*picture, d.lastRootArea, picture->writtenRows, rows)) {
        d.dropSharedPicture();
        return false;
    }
    picture->writtenRows += rows;
    if (!picture->ready())
        return true;
    // The next grab lands here: the memory kept in its place is left to the
    // system.
    d.pictures->releaseLazily();
    return false;
}

bool X11ImageGrabber::sharedPictureReady() const
{
    std::lock_guard lock(m_private->shared->mutex);
    return m_private->shared->kept && m_private->shared->kept->ready();
}

qsizetype X11ImageGrabber::keptPictureBytes() const
{
    qsizetype bytes = m_private->pictures->keptBytes() + m_private->parts->keptBytes();
    {
        std::lock_guard lock(m_private->partMutex);
        bytes += m_private->reservedPart.sizeInBytes();
    }
    std::lock_guard lock(m_private->shared->mutex);
    if (m_private->shared->kept && m_private->shared->kept->ready())
        bytes += qsizetype(m_private->shared->kept->segment->size);
    return bytes;
}

qsizetype X11ImageGrabber::residentSharedBytes() const
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto residentBytes = [page](const Segment &segment) {
        qsizetype bytes = 0;
        std::vector<unsigned char> resident((segment.size + page - 1) / page);
        if (mincore(segment.address, segment.size, resident.data()) != 0)
            return bytes;
        for (const unsigned char r : resident)
            bytes += (r & 1) ? qsizetype(page) : 0;
        return bytes;
    };
    qsizetype bytes = 0;
    for (const auto &segment : m_private->bands)
        bytes += residentBytes(*segment);
    std::lock_guard lock(m_private->shared->mutex);
    if (m_private->shared->kept)
        bytes += residentBytes(*m_private->shared->kept->segment);
    return bytes;
}

void X11ImageGrabber::setSharedMemoryAllowed(bool allowed)
{
    m_private->shmAllowed = allowed;
}

void X11ImageGrabber::setPartsHeldWhole(bool held)
{
    m_private->partsHeldWhole = held;
}

X11ImageGrabber::Result X11ImageGrabber::grabRoot(const QRect &area)
{
    QString error;
    if (!connection(&error))
        return error;
    return grab(m_private->root, area, m_private->rootDepth);
}

X11ImageGrabber::Result X11ImageGrabber::grabRootPart(const QRect &area)
{
    QString error;
    if (!connection(&error))
        return error;
    return grab(m_private->root, area, m_private->rootDepth, Purpose::part);
}

X11ImageGrabber::Result X11ImageGrabber::grab(quint32 drawable, const QRect &area, int depth)
{
    return grab(drawable, area, depth, drawable == m_private->root ? Purpose::wholeScreen : Purpose::drawable);
}

X11ImageGrabber::Result X11ImageGrabber::grab(quint32 drawable, const QRect &area, int depth, Purpose purpose)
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
    const bool inPictureMemory = purpose != Purpose::part;
    if (usesSharedMemory()) {
        if (purpose == Purpose::wholeScreen) {
            m_private->lastRootArea = area;
            QImage direct = m_private->grabIntoSharedPicture(area, format);
            if (!direct.isNull())
                return direct;
        }
        Result banded = m_private->grabInBands(drawable, area, depth, format, inPictureMemory);
        if (std::holds_alternative<QString>(banded) || !std::get<QImage>(banded).isNull())
            return banded;
    }
    return m_private->grabWithGetImage(drawable, area, depth, format, inPictureMemory);
}

} // namespace framelark
