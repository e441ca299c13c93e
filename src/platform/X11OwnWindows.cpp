/*
 * Gives the X11 answers for this program's own windows: each hide() makes a new hider for the
 * area, shownOver() reuses the hider's search, and departureOf() makes a watch.
 */
#include "platform/X11OwnWindows.h"

#include "platform/X11OwnWindowsHider.h"
#include "platform/X11WindowDeparture.h"

namespace framelark {

std::unique_ptr<OwnWindowsHider> X11OwnWindows::hide(const QRect &area)
{
    return std::make_unique<X11OwnWindowsHider>(area);
}

bool X11OwnWindows::shownOver(const QRect &area)
{
    return !X11OwnWindowsHider::windowsOver(area).isEmpty();
}

std::unique_ptr<WindowDeparture> X11OwnWindows::departureOf(const QList<QWindow *> &windows)
{
    return std::make_unique<X11WindowDeparture>(windows);
}

} // namespace framelark
