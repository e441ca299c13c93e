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

// The atoms of a window's state, asked of the server together once: a name
// keeps its atom for the server's life, and every card asks at each show.
struct StateAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

const StateAtoms &stateAtoms(xcb_connection_t *connection)
{
    static xcb_connection_t *askedOn = nullptr;
    static StateAtoms atoms;
    if (askedOn == connection)
        return atoms;
    const char *names[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    xcb_atom_t *targets[] = {&atoms.state, &atoms.skipTaskbar, &atoms.skipPager};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        *targets[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        all = all && reply;
        std::free(reply);
    }
    // A failed request is asked again next time.
    askedOn = all ? connection : nullptr;
    return atoms;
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
    const StateAtoms &atomsOfState = stateAtoms(connection);
    const xcb_atom_t state = atomsOfState.state;
    const xcb_atom_t wanted[] = {atomsOfState.skipTaskbar, atomsOfState.skipPager};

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

} // namespace framelark
