#include "capture/RegionSelectorPanel.h"

#include "capture/RegionSelectorView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace framelark {

RegionSelectorPanel::RegionSelectorPanel(
    const ScreenInfo &targetScreen, QImage background, OverlaySurfaces &surfaces, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_selectorView(new RegionSelectorView(surfaces, this))
    , m_targetScreen(targetScreen)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The view draws through its own surface (see RegionSelectorView); the
    // window comes up showing the screen as it is.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Framelark Region Selection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_selectorView);
    m_selectorView->setScreenOrigin(targetScreen.logicalGeometry.topLeft());
    m_selectorView->setBackground(std::move(background));
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == targetScreen.name) {
            setScreen(screen);
            break;
        }
    }
    setGeometry(targetScreen.logicalGeometry);
}

void RegionSelectorPanel::present()
{
    show();
    setGeometry(m_targetScreen.logicalGeometry);
    // Without a window manager nothing else keeps this window on top.
    raise();
    // The keyboard comes through the grab; taking the input focus as well
    // would leave the user's window without it once the overlay is gone.
    m_selectorView->setFocus(Qt::OtherFocusReason);
}

} // namespace framelark
