#pragma once

class QWindow;

namespace framelark {

// Keeps a window out of the taskbar and the pager. Call it each time before
// the window is shown: window managers drop the state when a window is
// hidden. Does nothing on platforms other than X11.
void keepOutOfTaskbar(QWindow *window);

} // namespace framelark
