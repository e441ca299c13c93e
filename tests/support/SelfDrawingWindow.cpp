/*
 * Creates windows on X connections apart from Qt's, so their exposures and drawing run
 * independently of the program under test; also reads screen pixels and syncs with the server.
 * SelfDrawingWindow keeps m_exposed, a region in root coordinates that exposed() adds to and
 * drawExposed() fills in the window's colour and then clears. Each step ends with a round trip, so
 * the server has finished the requests before a test looks at the screen. catchUpWithServer works
 * on Qt's own connection instead: it sets a property and waits for its notice to pass Qt's event
 * filter.
 */
#include "support/SelfDrawingWindow.h"

#include "platform/QtX11Connection.h"
#include "support/TestSupport.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace framelark::test {

namespace {

// A GetInputFocus reply comes only after the server has handled every earlier request on the
// connection, so waiting for it is a full round trip; the reply is freed unread.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

SelfDrawingWindow::SelfDrawingWindow(
    const QRect &geometry, const QColor &colour, Stacking stacking, std::optional<QColor> background)
    : m_connection(xcb_connect(nullptr, nullptr))
    , m_geometry(geometry)
    , m_colour(colour)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // The values follow the order of the mask bits: back pixel or back pixmap, then
    // override-redirect (1, so no window manager places it), then the event mask, which asks only
    // for Expose. rgb() is 0xAARRGGBB, and the mask drops the alpha byte.
    const quint32 values[]
        = {background ? quint32(background->rgb() & 0xffffff) : quint32(XCB_BACK_PIXMAP_NONE), 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(geometry.x()),
        qint16(geometry.y()), quint16(geometry.width()), quint16(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen->root_visual,
        (background ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    m_gc = xcb_generate_id(m_connection);
    const quint32 foreground = colour.rgb() & 0xffffff;
    xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_FOREGROUND, &foreground);
    // Stacking below keeps the window under whatever the test puts up, so covering and uncovering
    // it produces exposures.
    if (stacking == Stacking::belowOthers) {
        const quint32 below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    }
    xcb_map_window(m_connection, m_window);
    sync(m_connection);
    // Its first picture: the mapping's own exposure.
    exposed();
    drawExposed();
}

SelfDrawingWindow::~SelfDrawingWindow()
{
    // The round trip finishes the destruction before the destructor returns, and only then is the
    // connection closed.
    xcb_destroy_window(m_connection, m_window);
    sync(m_connection);
    xcb_disconnect(m_connection);
}

QRegion SelfDrawingWindow::exposed()
{
    sync(m_connection);
    // Drains every queued event. The 0x7f mask clears the bit that marks events sent by another
    // client. Only Expose events are kept; the others are freed. Each rectangle is window-local
    // and is moved to root coordinates, e.g. a window at (100,50) exposing (0,0,10,10) adds
    // (100,50,10,10).
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            const auto *expose = reinterpret_cast<xcb_expose_event_t *>(event);
            m_exposed += QRect(expose->x, expose->y, expose->width, expose->height).translated(m_geometry.topLeft());
        }
        std::free(event);
    }
    return m_exposed;
}

void SelfDrawingWindow::drawExposed()
{
    // Each rectangle goes back to window-local coordinates for the fill. The region is cleared
    // afterwards so the same exposure is not drawn twice.
    for (const QRect &rect : exposed()) {
        const QRect local = rect.translated(-m_geometry.topLeft());
        const xcb_rectangle_t r {qint16(local.x()), qint16(local.y()), quint16(local.width()), quint16(local.height())};
        xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &r);
    }
    m_exposed = QRegion();
    sync(m_connection);
}

// Requests a 1×1 Z-pixmap of the root with all planes and keeps the low 24 bits of the first 4
// bytes. If there is no reply, or it is shorter than 4 bytes, an invalid QColor is returned.
QColor screenPixel(const QPoint &at)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QColor colour;
    auto *image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(at.x()), qint16(at.y()), 1, 1, ~0u), nullptr);
    if (image && xcb_get_image_data_length(image) >= 4) {
        quint32 pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(image), 4);
        colour = QColor::fromRgb(pixel & 0xffffff);
    }
    std::free(image);
    xcb_disconnect(c);
    return colour;
}

bool catchUpWithServer()
{
    xcb_connection_t *c = qtX11Connection();
    // Without an X11 connection from Qt there is nothing to wait on.
    if (!c)
        return false;
    // A property changed on a window of ours now: the server tells of it
    // after everything it told before.
    QWindow marker;
    // winId() makes Qt create the native window on its connection.
    const xcb_window_t window = xcb_window_t(marker.winId());
    const char name[] = "FRAMELARK_TEST_MARK";
    // only_if_exists is 0, so the atom is created if the server lacks it.
    auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    // The filter never consumes an event (it returns false). It only latches once a PropertyNotify
    // for this window and atom passes through.
    struct Filter : QAbstractNativeEventFilter {
        xcb_window_t window = 0;
        xcb_atom_t atom = 0;
        bool seen = false;
        bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
        {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
                seen = seen || (notify->window == window && notify->atom == atom);
            }
            return false;
        }
    } filter;
    filter.window = window;
    filter.atom = atom->atom;
    std::free(atom);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    const quint32 value = 1;
    // The notice of this change is queued after every event the server already sent on Qt's
    // connection, so seeing it means those have been taken in.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, filter.atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    const bool seen = waitUntil([&] { return filter.seen; });
    // The filter lives on this stack frame and must be removed before returning.
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    return seen;
}

} // namespace framelark::test
