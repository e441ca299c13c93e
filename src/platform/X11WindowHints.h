#pragma once

#include "platform/WindowHints.h"

namespace framelark {

// The hints on the X11 desktop: the window's _NET_WM_STATE, and exposures of
// the root window, which make a compositor paint the area anew. Nothing
// happens on platforms other than X11.
class X11WindowHints : public WindowHints
{
public:
    void keepOutOfTaskbar(QWindow *window) override;
    void redrawDesktop(const QRect &area, qreal devicePixelRatio) override;
    quint32 keyboardHolder() override;
    void keyboardBack(quint32 holder, quint32 userTime) override;
};

} // namespace framelark
