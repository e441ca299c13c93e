#pragma once

#include "platform/Screens.h"

#include <QWidget>

namespace framelark {

class ScrollCaptureOverlayView;

// A window on one screen that holds the overlay view. Clicks and scrolls
// go through it, it never takes the focus, and it covers and is shaped to
// what the view draws (the frame and the badges), so the region under it
// stays as it is. The view itself spans the screen.
class ScrollCaptureOverlayPanel : public QWidget
{
    Q_OBJECT
public:
    // `translucent`: a compositor draws the desktop, so the window's
    // background can show it.
    ScrollCaptureOverlayPanel(const ScreenInfo &screen, bool translucent);

    ScrollCaptureOverlayView *overlayView() const { return m_overlayView; }
    const ScreenInfo &targetScreen() const { return m_targetScreen; }

    // Shows the panel on top, without activating anything. A panel with
    // nothing to draw (the region lies on another screen) stays unmapped.
    void present();

private:
    void reshape();

    ScrollCaptureOverlayView *m_overlayView;
    ScreenInfo m_targetScreen;
    // The part of the screen the window covers, in the view's coordinates.
    QRect m_covered;
    bool m_presented = false;
};

} // namespace framelark
