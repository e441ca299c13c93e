#include "platform/X11ScrollInput.h"

#include "platform/PlatformLogging.h"

#include <QSocketNotifier>

#include <cmath>
#include <cstdlib>
#include <map>

#include <xcb/xcb.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace framelark {

namespace {

// The wheel's buttons: 4 scrolls up, 5 down; 6 and 7 sideways.
constexpr int wheelUp = 4;
constexpr int wheelDown = 5;
constexpr int firstSidewaysButton = 6;

// What pressing `key` does to a page. Keys of a step the watch knows count
// as steps; any other key but a modifier may move the page by a step of the
// program's own (a pager's `f`, an editor's Ctrl+F, Ctrl+End), which is a
// scroll of unknown size, never no scroll.
ScrollInput keyInput(KeySym key)
{
    ScrollInput input;
    if (key == NoSymbol || IsModifierKey(key))
        return input;
    switch (key) {
    case XK_Next:
    case XK_KP_Next:
        input.pageKeys = 1;
        break;
    case XK_Prior:
    case XK_KP_Prior:
        input.pageKeys = -1;
        break;
    case XK_Down:
    case XK_KP_Down:
        input.lineKeys = 1;
        break;
    case XK_Up:
    case XK_KP_Up:
        input.lineKeys = -1;
        break;
    default:
        input.unsized = true;
        break;
    }
    return input;
}

} // namespace

// A connection of its own: Qt's is xcb, and raw events must be asked for
// on the root window without disturbing what Qt selected there.
struct X11ScrollInput::Connection {
    Display *display = nullptr;
    // Asks where the keys go; its errors come back in the replies, where an
    // Xlib request's would go to the process's one error handler.
    xcb_connection_t *windows = nullptr;
    int inputOpcode = 0;
    // Devices that scroll smoothly (touchpads; mice under some drivers):
    // their vertical scroll valuator and what one click of it is worth, and
    // the part of a click scrolled so far.
    struct Scroller {
        int valuator = 0;
        double increment = 1;
        double pending = 0;
    };
    std::map<int, Scroller> scrollers;

    void findScrollers()
    {
        int count = 0;
        XIDeviceInfo *devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < devices[i].num_classes; ++c) {
                const XIAnyClassInfo *any = devices[i].classes[c];
                if (any->type != XIScrollClass)
                    continue;
                const auto *scroll = reinterpret_cast<const XIScrollClassInfo *>(any);
                if (scroll->scroll_type == XIScrollTypeVertical && scroll->increment != 0)
                    scrollers[devices[i].deviceid] = {scroll->number, scroll->increment, 0};
            }
        XIFreeDeviceInfo(devices);
    }

    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
        if (windows)
            xcb_disconnect(windows);
    }
};

X11ScrollInput::X11ScrollInput(QObject *parent)
    : QObject(parent)
{ }

X11ScrollInput::~X11ScrollInput()
{
    stop();
}

bool X11ScrollInput::start(QRect area)
{
    stop();
    m_area = area;
    m_counted = {};
    m_heldButtons = 0;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display)
        return false;
    int event = 0;
    int error = 0;
    // 2.1 and later send raw events also while another program holds the
    // pointer (a scroll bar being dragged takes it) and tell which devices
    // scroll smoothly.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(connection->display, "XInputExtension", &connection->inputOpcode, &event, &error)
        || XIQueryVersion(connection->display, &major, &minor) != Success) {
        qCWarning(lcPlatform, "The X server has no raw input: scrolling is not watched");
        return false;
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawButtonPress);
    XISetMask(mask, XI_RawButtonRelease);
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawMotion);
    XIEventMask events {XIAllMasterDevices, int(sizeof mask), mask};
    XISelectEvents(connection->display, DefaultRootWindow(connection->display), &events, 1);
    connection->findScrollers();
    connection->windows = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection->windows)) {
        xcb_disconnect(connection->windows);
        connection->windows = nullptr;
    }
    XFlush(connection->display);
    m_connection = std::move(connection);
    // On the calling thread, whatever thread this object was made on.
    m_notifier = new QSocketNotifier(ConnectionNumber(m_connection->display), QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    m_counted.observed = true;
    return true;
}

void X11ScrollInput::stop()
{
    delete m_notifier;
    m_notifier = nullptr;
    m_connection.reset();
    m_counted = {};
}

bool X11ScrollInput::isWatching() const
{
    return m_connection != nullptr;
}

ScrollInput X11ScrollInput::take()
{
    if (!m_connection)
        return {};
    // Events the server sent since the notifier last fired.
    XSync(m_connection->display, False);
    readEvents();
    const ScrollInput counted = m_counted;
    m_counted = {};
    m_counted.observed = true;
    return counted;
}

bool X11ScrollInput::pointerOver(Display *display) const
{
    // Where the pointer is now: raw input carries no position.
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons);
    return m_area.contains(x, y);
}

bool X11ScrollInput::keysGoToArea(Display *display) const
{
    xcb_connection_t *windows = m_connection->windows;
    if (!windows)
        return pointerOver(display);
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(windows, xcb_get_input_focus(windows), nullptr);
    if (!focus)
        return false;
    xcb_window_t window = focus->focus;
    free(focus);
    // Keys go to the window under the pointer.
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return pointerOver(display);
    if (window == XCB_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(windows)).data->root;
    // The program's whole window, as the root holds it: a toolkit gives the
    // focus to a window of its own inside it, which may be a pixel wide and
    // stand just outside what it shows (above and left of its corner).
    while (window != root) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(windows, xcb_query_tree(windows, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (parent == root || parent == XCB_NONE)
            break;
        window = parent;
    }
    if (window == root)
        return pointerOver(display);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(windows, window);
    const xcb_translate_coordinates_cookie_t placeAsked = xcb_translate_coordinates(windows, window, root, 0, 0);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(windows, geometryAsked, nullptr);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(windows, placeAsked, nullptr);
    // A window that went in between holds no focus.
    const bool over = geometry && place
        && QRect(place->dst_x, place->dst_y, geometry->width, geometry->height).intersects(m_area);
    free(geometry);
    free(place);
    return over;
}

void X11ScrollInput::readEvents()
{
    if (!m_connection)
        return;
    Display *display = m_connection->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_connection->inputOpcode
            || !XGetEventData(display, cookie))
            continue;
        const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
        const auto scroller = m_connection->scrollers.find(raw->sourceid);
        const bool smooth = scroller != m_connection->scrollers.end();
        if (cookie->evtype == XI_RawMotion) {
            // The pointer moved with a button held: a scroll bar or a page
            // dragged, which may go on outside the area.
            if (m_heldButtons != 0)
                m_counted.unsized = true;
            if (smooth && XIMaskIsSet(raw->valuators.mask, scroller->second.valuator) && pointerOver(display)) {
                // The values come packed, one for each valuator set.
                const double *value = raw->raw_values;
                for (int v = 0; v < scroller->second.valuator; ++v)
                    value += XIMaskIsSet(raw->valuators.mask, v) ? 1 : 0;
                double &pending = scroller->second.pending;
                pending += *value / scroller->second.increment;
                const double whole = std::trunc(pending);
                m_counted.wheelClicks += int(whole);
                pending -= whole;
            }
        } else if (cookie->evtype == XI_RawButtonPress) {
            const int button = raw->detail;
            if (button >= firstSidewaysButton) {
                // Sideways scrolling moves nothing up or down.
            } else if (button == wheelUp || button == wheelDown) {
                // A device that scrolls smoothly was counted by its valuator;
                // these clicks are made up from it.
                if (!(smooth && (raw->flags & XIPointerEmulated)) && pointerOver(display))
                    m_counted.wheelClicks += button == wheelDown ? 1 : -1;
            } else {
                // A click: a scroll bar dragged or clicked, a middle-button
                // scroll; none moves by a step of its own.
                m_counted.unsized = true;
                m_heldButtons |= 1u << button;
            }
        } else if (cookie->evtype == XI_RawButtonRelease) {
            const int button = raw->detail;
            if (button < wheelUp)
                m_heldButtons &= ~(1u << button);
        } else if (cookie->evtype == XI_RawKeyPress) {
            // Keys typed into another program scroll nothing here.
            const ScrollInput key = keyInput(XkbKeycodeToKeysym(display, KeyCode(raw->detail), 0, 0));
            if (key.scrolled() && keysGoToArea(display))
                m_counted += key;
        }
        XFreeEventData(display, cookie);
    }
}

} // namespace framelark
