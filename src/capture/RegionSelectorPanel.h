#pragma once

#include "platform/Screens.h"

#include <QImage>
#include <QWidget>

namespace framelark {

class OverlaySurfaces;
class RegionSelectorView;

// The full-screen window of the region selector on one screen. It bypasses
// the window manager and stays above everything for as long as it is shown.
class RegionSelectorPanel : public QWidget
{
    Q_OBJECT

public:
    // `background` is the screen's picture taken before the panel opened;
    // `surfaces`, where the view gets the surface it draws through.
    RegionSelectorPanel(
        const ScreenInfo &targetScreen, QImage background, OverlaySurfaces &surfaces, QWidget *parent = nullptr);

    RegionSelectorView *selectorView() const { return m_selectorView; }
    const ScreenInfo &targetScreen() const { return m_targetScreen; }

    // Shows the panel on its screen and brings it to the front.
    void present();
    // Nothing draws through Qt's window memory.
    QPaintEngine *paintEngine() const override { return nullptr; }

private:
    RegionSelectorView *m_selectorView;
    ScreenInfo m_targetScreen;
};

} // namespace framelark
