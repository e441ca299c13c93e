/*
 * Answers whether the program can run in this session, from environment variables and a trial X
 * connection. Each answer is a reason for the user, or empty when the program can run.
 */
#include "platform/DesktopSession.h"

#include <xcb/xcb.h>

namespace framelark {

bool DesktopSession::displayReachable(const QString &display)
{
    if (display.isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect can hand back a connection in an error state rather than null, and it is
    // disconnected either way.
    const bool reached = connection && !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return reached;
}

QString DesktopSession::waylandReason(const QProcessEnvironment &environment)
{
    const QString sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    // An explicit x11 session type wins over WAYLAND_DISPLAY. XDG_SESSION_TYPE=x11 with
    // WAYLAND_DISPLAY=wayland-0 counts as X11, while an unset type with WAYLAND_DISPLAY set counts
    // as Wayland.
    const bool wayland = sessionType == QLatin1String("wayland")
        || (sessionType != QLatin1String("x11") && !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty());
    if (wayland)
        return QStringLiteral(
            "Framelark works only in an X11 session, and this is a Wayland session: there a program can neither "
            "read the screen nor hold global hot keys. Log in to an X11 session (on the login screen, a session "
            "\"on Xorg\" or \"X11\") to use it.");
    return {};
}

QString DesktopSession::noDisplayReason(const QProcessEnvironment &environment)
{
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (!displayReachable(display))
        return QStringLiteral("Framelark needs an X11 display, and none is reachable (DISPLAY=%1). Run it from an "
                              "X11 desktop session.")
            .arg(display.isEmpty() ? QStringLiteral("unset") : display);
    return {};
}

} // namespace framelark
