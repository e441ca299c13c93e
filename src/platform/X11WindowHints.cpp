#include "platform/X11WindowHints.h"

#include "platform/QtX11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framelark {

namespace {

// The atoms these hints use, asked of the server together once: a name keeps
// its atom for the server's life, and every card asks at each show.
struct HintAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

const HintAtoms &hintAtoms(xcb_connection_t *connection)
{
    static xcb_connection_t *askedOn = nullptr;
    static HintAtoms atoms;
    if (askedOn == connection)
        return atoms;
    constexpr int count = 6;
    const char *names[count] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
        "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW"};
    xcb_atom_t *targets[count] = {&atoms.state, &atoms.skipTaskbar, &atoms.skipPager, &atoms.supportingCheck,
        &atoms.supported, &atoms.activeWindow};
    xcb_intern_atom_cookie_t cookies[count];
    for (int i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    bool all = true;
    for (int i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *targets[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
        std::free(reply);
    }
    // A failed request is asked again next time.
    askedOn = all ? connection : nullptr;
    return atoms;
}

// The values of a property of 32-bit items (windows, atoms); empty when the
// window or the property is not there.
std::vector<quint32> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t *reply
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto *items = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values.assign(items, items + xcb_get_property_value_length(reply) / sizeof(quint32));
    }
    std::free(reply);
    return values;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_NONE);
}

// Whether a window manager runs that keeps the active window and activates
// one when asked. Its check window names itself: one left behind by a
// manager that has gone does not.
bool managerActivates(xcb_connection_t *connection, xcb_window_t root, const HintAtoms &atoms)
{
    const std::vector<quint32> check = property32(connection, root, atoms.supportingCheck, XCB_ATOM_WINDOW);
    if (check.empty() || !check.front()
        || property32(connection, check.front(), atoms.supportingCheck, XCB_ATOM_WINDOW) != check)
        return false;
    const std::vector<quint32> supported = property32(connection, root, atoms.supported, XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atoms.activeWindow) != supported.end();
}

} // namespace

void X11WindowHints::keepOutOfTaskbar(QWindow *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t *connection = qtX11Connection();
    if (!connection)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const HintAtoms &known = hintAtoms(connection);
    const xcb_atom_t state = known.state;
    const xcb_atom_t wanted[] = {known.skipTaskbar, known.skipPager};

    // The state of a window that is not mapped yet is its own property; Qt
    // keeps atoms it does not manage when it maps the window.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *current
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (current) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(current));
        atoms.assign(values, values + xcb_get_property_value_length(current) / sizeof(xcb_atom_t));
        std::free(current);
    }
    for (const xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}

void X11WindowHints::redrawDesktop(const QRect &area, qreal devicePixelRatio)
{
    if (area.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // In the server's own pixels, within the root window.
    const QRect native = QRect(
        QRectF(QPointF(area.topLeft()) * devicePixelRatio, QSizeF(area.size()) * devicePixelRatio).toAlignedRect())
                             .intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (native.isEmpty())
        return;
    // Exposures only: where a window covers the root nothing is drawn, where
    // none does the root shows its own background, as it would anyway.
    xcb_clear_area(connection, 1, screen->root, int16_t(native.x()), int16_t(native.y()), uint16_t(native.width()),
        uint16_t(native.height()));
    xcb_flush(connection);
}

quint32 X11WindowHints::keyboardHolder()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    xcb_connection_t *connection = qtX11Connection();
    if (!connection)
        return 0;
    const xcb_window_t root = rootWindow(connection);
    const HintAtoms &atoms = hintAtoms(connection);
    // A window manager's active window is the one it hands the keyboard to;
    // the keyboard itself may be on a window inside it.
    if (managerActivates(connection, root, atoms)) {
        const std::vector<quint32> active = property32(connection, root, atoms.activeWindow, XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active.front();
    }
    xcb_get_input_focus_reply_t *focus
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t holder = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    // None and PointerRoot are no window to give anything back to.
    return holder == XCB_NONE || holder == XCB_INPUT_FOCUS_POINTER_ROOT ? 0 : holder;
}

void X11WindowHints::keyboardBack(quint32 holder, quint32 userTime)
{
    if (!holder || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t *connection = qtX11Connection();
    if (!connection)
        return;
    // A window closed or hidden meanwhile takes nothing.
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, holder), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!shown)
        return;
    const xcb_window_t root = rootWindow(connection);
    const HintAtoms &atoms = hintAtoms(connection);
    if (!managerActivates(connection, root, atoms)) {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, holder, XCB_CURRENT_TIME);
        xcb_flush(connection);
        return;
    }
    // A window manager may undo a focus set behind its back (one gives the
    // keyboard to a window of its own as soon as it sees the change): it is
    // asked to activate the window, as a pager asks for the user, so that it
    // honours the request whatever its rules against windows that take the
    // focus by themselves.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = holder;
    message.type = atoms.activeWindow;
    message.data.data32[0] = 2; // the request comes from a pager, for the user
    message.data.data32[1] = userTime;
    message.data.data32[2] = XCB_NONE; // no window of ours is active for it
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace framelark
