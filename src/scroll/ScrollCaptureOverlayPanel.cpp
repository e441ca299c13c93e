#include "scroll/ScrollCaptureOverlayPanel.h"

#include "scroll/ScrollCaptureOverlayView.h"
#include "scroll/ScrollCaptureStyle.h"

#include <QGuiApplication>
#include <QScreen>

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
    // The view spans the screen, placed by reshape(); the window only covers
    // what it draws.
    m_overlayView->setGeometry(QRect(QPoint(), screen.logicalGeometry.size()));
    m_overlayView->setScreenOrigin(screen.logicalGeometry.topLeft());
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->name() == screen.name) {
            setScreen(candidate);
            break;
        }
    }
    connect(m_overlayView, &ScrollCaptureOverlayView::decorationsChanged, this, &ScrollCaptureOverlayPanel::reshape);
}

void ScrollCaptureOverlayPanel::present()
{
    m_presented = true;
    reshape();
}

void ScrollCaptureOverlayPanel::reshape()
{
    // The view's place on the screen, whatever the window's size.
    const QRect screen(QPoint(), m_targetScreen.logicalGeometry.size());
    if (m_overlayView->size() != screen.size())
        m_overlayView->resize(screen.size());
    const QRegion shape = m_overlayView->decorations();
    // An empty mask would mean no shape at all: the whole window.
    if (!m_presented || shape.isEmpty()) {
        hide();
        return;
    }
    // The window covers the frame and the decorations, not the screen: its
    // drawing memory is the size of what it shows (a screen's would be 32 MB
    // at 4K, cleared and kept for the whole capture). It only grows while
    // it shows, so that a badge moving back and forth does not make the
    // window's memory anew each time.
    const QRect covered = isVisible() ? m_covered.united(shape.boundingRect()) : shape.boundingRect();
    const QRect place = covered.translated(m_targetScreen.logicalGeometry.topLeft());
    if (covered != m_covered) {
        m_covered = covered;
        m_overlayView->move(-covered.topLeft());
        setGeometry(place);
    }
    const QRegion windowShape = shape.translated(-covered.topLeft());
    if (windowShape != mask())
        setMask(windowShape);
    if (!isVisible()) {
        show();
        setGeometry(place);
        // Without a window manager nothing else keeps this window on top.
        raise();
    }
}

} // namespace framelark
