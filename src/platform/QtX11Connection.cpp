/*
 * Looks up Qt's X11 connection through the application's native interface.
 */
#include "platform/QtX11Connection.h"

#include <QGuiApplication>

namespace framelark {

xcb_connection_t *qtX11Connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Each missing step, no GUI application or no X11 interface, gives null.
    return x11 ? x11->connection() : nullptr;
}

} // namespace framelark
