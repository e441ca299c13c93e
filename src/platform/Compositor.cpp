/*
 * Reports whether a compositing manager runs on Qt's X connection by asking who owns the screen's
 * _NET_WM_CM_S<n> selection, which a compositor holds while it runs; other platforms, a missing
 * connection or a failed request all give false.
 */
#include "platform/Compositor.h"

#include "platform/QtX11Connection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace framelark {

namespace {

// The X screen number of the connection, from DISPLAY (":1.0" -> 0).
int screenNumber()
{
    const char *display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const char *colon = std::strrchr(display, ':');
    const char *dot = colon ? std::strchr(colon, '.') : nullptr;
    // A DISPLAY without a screen part, such as ":1", gives screen 0.
    return dot ? std::atoi(dot + 1) : 0;
}

} // namespace

bool compositorActive()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t *connection = qtX11Connection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    const auto atomCookie = xcb_intern_atom(connection, 0, name.size(), name.constData());
    // xcb allocates each reply, and the caller frees it with free().
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    if (!atom)
        return false;
    const auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    std::free(atom);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(connection, ownerCookie, nullptr);
    if (!owner)
        return false;
    // XCB_NONE means no client owns the selection.
    const bool present = owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}

} // namespace framelark
