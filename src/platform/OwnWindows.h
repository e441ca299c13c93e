#pragma once

#include <QList>
#include <QRect>

#include <memory>

class QWindow;

namespace framelark {

class OwnWindowsHider;
class WindowDeparture;

// This program's own windows as pictures of the screen see them: taken out
// of the way of a grab, and watched as they leave the screen. Main thread
// only.
class OwnWindows
{
public:
    virtual ~OwnWindows() = default;

    // Hides our windows shown over `area` (global logical coordinates) until
    // the hider goes.
    virtual std::unique_ptr<OwnWindowsHider> hide(const QRect &area) = 0;
    // Whether a window of ours that a hider of `area` would take away shows
    // over it.
    virtual bool shownOver(const QRect &area) = 0;
    // Watches `windows` leave the screen: call just before they are hidden;
    // those not on screen are left out.
    virtual std::unique_ptr<WindowDeparture> departureOf(const QList<QWindow *> &windows) = 0;
};

} // namespace framelark
