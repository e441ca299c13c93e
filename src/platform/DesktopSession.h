#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace framelark {

// Whether this desktop session can run the program at all, asked before any
// window system is touched.
namespace DesktopSession {

// Each is empty when the program can run; else what stands in the way, said
// as the user is told it. QT_QPA_PLATFORM changes neither answer: the
// program runs on the X server whatever Qt platform the desktop names for
// its other programs (see the program's entry).

// A Wayland session: there the X server (XWayland) neither sees the other
// programs' windows nor the keys pressed in them.
QString waylandReason(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
// No X display is reachable.
QString noDisplayReason(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Whether an X server answers at the DISPLAY of `environment`.
bool displayReachable(const QString &display);

} // namespace DesktopSession

} // namespace framelark
