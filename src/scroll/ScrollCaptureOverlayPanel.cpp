#include "scroll/ScrollCaptureOverlayPanel.h"

#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace framelark {

ScrollCaptureOverlayPanel::ScrollCaptureOverlayPanel(const ScreenInfo &screen, bool translucent)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    , m_overlayView(new ScrollCaptureOverlayView(this))
    , m_targetScreen(screen)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowTitle(QStringLiteral("Framelark Capture Scroll"));
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without a compositor the shape's antialiased edges meet this.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ScrollCaptureStyle::card(1.0));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlayView);
    m_overlayView->setScreenOrigin(screen.logicalGeometry.topLeft());
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->name() == screen.name) {
            setScreen(candidate);
            break;
        }
    }
    setGeometry(screen.logicalGeometry);
    connect(m_overlayView, &ScrollCaptureOverlayView::decorationsChanged, this, &ScrollCaptureOverlayPanel::reshape);
}

void ScrollCaptureOverlayPanel::present()
{
    m_presented = true;
    reshape();
}

void ScrollCaptureOverlayPanel::reshape()
{
    // The view fills the panel; its size is known once the layout ran.
    if (m_overlayView->size() != size())
        m_overlayView->setGeometry(rect());
    const QRegion shape = m_overlayView->decorations();
    // An empty mask would mean no shape at all: the whole screen.
    if (!m_presented || shape.isEmpty()) {
        hide();
        return;
    }
    if (shape != mask())
        setMask(shape);
    if (!isVisible()) {
        show();
        setGeometry(m_targetScreen.logicalGeometry);
        // Without a window manager nothing else keeps this window on top.
        raise();
    }
}

} // namespace framelark
