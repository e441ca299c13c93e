#pragma once

#include <QRect>

class QWindow;

namespace framelark {

// Keeps a window out of the taskbar and the pager. Call it each time before
// the window is shown: window managers drop the state when a window is
// hidden. Does nothing on platforms other than X11.
void keepOutOfTaskbar(QWindow *window);

// Has the desktop drawn again in `area` (logical pixels of the desktop,
// scaled by `devicePixelRatio`). A compositing manager that draws shadows
// can keep a window's last picture or shadow on the screen when the window
// moves and leaves at once; exposing the root window makes it paint that
// area anew. Does nothing on platforms other than X11.
void redrawDesktop(const QRect &area, qreal devicePixelRatio);

} // namespace framelark
