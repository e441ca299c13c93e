/*
 * Draws on an existing X window through Qt's own xcb connection. It dims rectangles through a
 * RENDER picture, writes RGB32 images in bands of one request each, and keeps a copy of the whole
 * window in a pixmap that areas can be restored from. The constructor asks once for the window's
 * visual, depth and size, then creates the graphics context and, when RENDER has a format for the
 * visual, the picture. Each drawing request passes its cookie to drawn(). Once a lost-pixels
 * handler is set, the native event filter collects the window's Expose rectangles from the first
 * drawing on and reports their union at the end of each series.
 */
#include "platform/X11OverlaySurface.h"

#include "platform/QtX11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSize>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace framelark {

namespace {

// The RENDER picture format of a visual in the server's list of formats; 0
// when it has none.
xcb_render_pictformat_t formatOf(xcb_render_query_pict_formats_reply_t *formats, xcb_visualid_t visual)
{
    // A null reply, as when RENDER is absent or the query failed, gives 0.
    if (!formats)
        return 0;
    xcb_render_pictformat_t found = 0;
    // The outer loops stop once found is set; the break only leaves the innermost loop.
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem && !found;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem && !found;
             xcb_render_pictdepth_next(&depth))
            for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem; xcb_render_pictvisual_next(&v))
                if (v.data->visual == visual) {
                    found = v.data->format;
                    break;
                }
    return found;
}

} // namespace

struct X11OverlaySurface::Private : QAbstractNativeEventFilter {
    xcb_connection_t *connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    xcb_render_picture_t picture = 0;
    // Pixmap of the window's size holding what keepShown() copied; 0 until its first call.
    xcb_pixmap_t kept = 0;
    // Kept when the geometry query fails.
    quint8 depth = 24;
    QSize size;
    // The sequence number of the first drawing request.
    std::optional<quint32> firstDrawn;
    // Non-empty exactly when the filter is installed; the destructor relies on this to decide
    // whether to remove it.
    std::function<void(const QRect &)> lostPixels;
    // Union of the exposed rectangles of the current series, not yet reported.
    QRect losing;

    void drawn(xcb_void_cookie_t cookie)
    {
        if (!firstDrawn)
            firstDrawn = cookie.sequence;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !lostPixels)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_EXPOSE)
            return false;
        const auto *expose = static_cast<const xcb_expose_event_t *>(message);
        if (expose->window != window)
            return false;
        // An event carries the sequence number of the last request the
        // server had handled when it made the event, so one from before
        // the first drawing is older than it.
        if (firstDrawn && qint32(event->full_sequence - *firstDrawn) >= 0)
            losing |= QRect(expose->x, expose->y, expose->width, expose->height);
        // A count of 0 marks the last Expose of a series, so the handler runs once per series with
        // the union.
        if (expose->count == 0 && !losing.isEmpty()) {
            const QRect lost = std::exchange(losing, QRect());
            lostPixels(lost);
        }
        return false;
    }
};

X11OverlaySurface::X11OverlaySurface(quint32 window)
    : d(std::make_unique<Private>())
{
    xcb_connection_t *c = qtX11Connection();
    // Without a connection or window the surface stays inert: the other methods check connection,
    // picture or kept first.
    if (!c || !window)
        return;
    d->connection = c;
    d->window = window;
    // The three questions go out together and cost one wait for the server,
    // which the overlay's first frame waits for.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(c, &xcb_render_id);
    const bool hasRender = render && render->present;
    const auto attributesAsked = xcb_get_window_attributes(c, window);
    const auto geometryAsked = xcb_get_geometry(c, window);
    xcb_render_query_pict_formats_cookie_t formatsAsked {};
    if (hasRender)
        formatsAsked = xcb_render_query_pict_formats(c);
    // Failed replies come back null, and the code below handles each null case.
    auto *attributes = xcb_get_window_attributes_reply(c, attributesAsked, nullptr);
    auto *geometry = xcb_get_geometry_reply(c, geometryAsked, nullptr);
    auto *formats = hasRender ? xcb_render_query_pict_formats_reply(c, formatsAsked, nullptr) : nullptr;
    const xcb_visualid_t visual = attributes ? attributes->visual : 0;
    if (geometry) {
        d->depth = geometry->depth;
        d->size = QSize(geometry->width, geometry->height);
    }
    std::free(attributes);
    std::free(geometry);
    // The context is made even when the geometry is unknown; the destructor frees it whenever a
    // connection is set.
    d->gc = xcb_generate_id(c);
    // Copies between the window and its kept pixels need no word from the
    // server about areas they could not read.
    const uint32_t noExposures = 0;
    xcb_create_gc(c, d->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    if (visual) {
        if (const xcb_render_pictformat_t format = formatOf(formats, visual)) {
            d->picture = xcb_generate_id(c);
            xcb_render_create_picture(c, d->picture, window, format, 0, nullptr);
        }
    }
    std::free(formats);
}

X11OverlaySurface::~X11OverlaySurface()
{
    if (d->lostPixels && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
    if (!d->connection)
        return;
    if (d->picture)
        xcb_render_free_picture(d->connection, d->picture);
    if (d->kept)
        xcb_free_pixmap(d->connection, d->kept);
    xcb_free_gc(d->connection, d->gc);
    // Sends the frees now, since nothing else may flush this connection soon.
    xcb_flush(d->connection);
}

bool X11OverlaySurface::canDim() const
{
    return d->picture != 0;
}

void X11OverlaySurface::dim(const QRect &area, const QColor &colour)
{
    if (!d->picture || area.isEmpty())
        return;
    // Premultiplied, 16 bits a channel.
    const auto channel = [&](int value) { return quint16(value * colour.alpha() / 255 * 257); };
    const xcb_render_color_t color {
        channel(colour.red()), channel(colour.green()), channel(colour.blue()), quint16(colour.alpha() * 257)};
    const xcb_rectangle_t rectangle {qint16(area.x()), qint16(area.y()), quint16(area.width()), quint16(area.height())};
    d->drawn(xcb_render_fill_rectangles(d->connection, XCB_RENDER_PICT_OP_OVER, d->picture, color, 1, &rectangle));
}

void X11OverlaySurface::put(const QImage &pixels, QPoint at)
{
    if (!d->connection || pixels.isNull())
        return;
    // The bytes go out raw as a ZPixmap at the window's depth, so anything other than RGB32 is
    // converted first and its alpha is dropped.
    const QImage opaque
        = pixels.format() == QImage::Format_RGB32 ? pixels : pixels.convertToFormat(QImage::Format_RGB32);
    // In bands that fit one request.
    const qsizetype stride = opaque.bytesPerLine();
    // The maximum length is counted in 4-byte units, and 64 bytes are kept for the request header.
    // With 65535 units that gives 262076 bytes, so a 3840-pixel row of stride 15360 allows 17 rows
    // per request.
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(d->connection)) * 4 - 64;
    // At least one row is sent even when a single row exceeds the limit.
    const int rowsPerRequest = std::max(1, int(maxBytes / size_t(stride)));
    for (int y = 0; y < opaque.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, opaque.height() - y);
        d->drawn(xcb_put_image(d->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, d->window, d->gc, quint16(opaque.width()),
            quint16(rows), qint16(at.x()), qint16(at.y() + y), 0, d->depth, quint32(stride * rows),
            opaque.constScanLine(y)));
    }
}

bool X11OverlaySurface::keepShown()
{
    if (!d->connection || d->size.isEmpty())
        return false;
    if (!d->kept) {
        d->kept = xcb_generate_id(d->connection);
        // Sized once, from the geometry read at construction.
        xcb_create_pixmap(d->connection, d->depth, d->kept, d->window, quint16(d->size.width()),
            quint16(d->size.height()));
    }
    // This copy only reads the window, so it is not passed to drawn().
    xcb_copy_area(d->connection, d->window, d->kept, d->gc, 0, 0, 0, 0, quint16(d->size.width()),
        quint16(d->size.height()));
    return true;
}

void X11OverlaySurface::restore(const QRect &area)
{
    // Clipped to the window size, the area the kept pixmap covers.
    const QRect within = area.intersected(QRect(QPoint(0, 0), d->size));
    if (!d->kept || within.isEmpty())
        return;
    // Counted as drawing, so Expose events from before it are ignored.
    d->drawn(xcb_copy_area(d->connection, d->kept, d->window, d->gc, qint16(within.x()), qint16(within.y()),
        qint16(within.x()), qint16(within.y()), quint16(within.width()), quint16(within.height())));
}

void X11OverlaySurface::flush()
{
    if (d->connection)
        xcb_flush(d->connection);
}

void X11OverlaySurface::onLostPixels(std::function<void(const QRect &pixels)> handler)
{
    // Without a connection no filter is installed and the handler is dropped.
    if (!d->connection || !QCoreApplication::instance())
        return;
    // Installs the filter only once; later calls just replace the handler.
    if (!d->lostPixels)
        QCoreApplication::instance()->installNativeEventFilter(d.get());
    d->lostPixels = std::move(handler);
}

} // namespace framelark
