#pragma once

#include <QRect>

class QWindow;

namespace framelark {

// What the program asks of the window manager and the desktop for its small
// windows (the cards). Main thread.
class WindowHints
{
public:
    virtual ~WindowHints() = default;

    // Keeps a window out of the taskbar and the pager. Call it each time
    // before the window is shown: window managers drop the state when a
    // window is hidden.
    virtual void keepOutOfTaskbar(QWindow *window) = 0;
    // Has the desktop drawn again in `area` (logical pixels of the desktop,
    // scaled by `devicePixelRatio`). A compositing manager that draws
    // shadows can keep a window's last picture or shadow on the screen when
    // the window moves and leaves at once.
    virtual void redrawDesktop(const QRect &area, qreal devicePixelRatio) = 0;
};

} // namespace framelark
