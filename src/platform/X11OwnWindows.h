#pragma once

#include "platform/OwnWindows.h"

namespace framelark {

// Our windows on the X11 desktop: hidden by X11OwnWindowsHider, watched
// leaving by X11WindowDeparture.
class X11OwnWindows : public OwnWindows
{
public:
    std::unique_ptr<OwnWindowsHider> hide(const QRect &area) override;
    bool shownOver(const QRect &area) override;
    std::unique_ptr<WindowDeparture> departureOf(const QList<QWindow *> &windows) override;
};

} // namespace framelark
