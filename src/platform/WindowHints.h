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
    // The window to hand the keyboard back to once a window of ours that
    // took it goes (0: none): the one the window manager holds active, or
    // with no window manager that keeps one, the one that has the keyboard.
    // Asked before our window takes the keyboard.
    virtual quint32 keyboardHolder() = 0;
    // Hands the keyboard back to `holder` if it is still on the screen, as
    // the user's doing at `userTime` (the X server's time of the key or
    // click that made our window go; 0: now). A window the window manager
    // does not manage (a card) that took the keyboard hands it back this
    // way as it goes: some window managers then give it to nobody.
    virtual void keyboardBack(quint32 holder, quint32 userTime) = 0;
};

} // namespace framelark
