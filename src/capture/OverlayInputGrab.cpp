/*
 * Takes the window-system pointer and keyboard grabs for an overlay's top-level window and mirrors
 * them with Qt's widget grabs, retrying every 20 ms within a patience. A shared state lets
 * release() or the destructor cancel an acquire suspended between tries: each release bumps the
 * generation, and the destructor marks the state dead.
 */
#include "capture/OverlayInputGrab.h"

#include "capture/CaptureLogging.h"

#include <QWindow>

#include <qcorotimer.h>

namespace framelark {

namespace {
QWindow *grabWindowOf(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}
} // namespace

bool OverlayInputGrab::tryGrab(QWidget *widget)
{
    QWindow *window = grabWindowOf(widget);
    if (!window || !window->isVisible())
        return false;
    if (!window->setKeyboardGrabEnabled(true))
        return false;
    // A failed mouse grab undoes the keyboard grab, so a false result leaves nothing held.
    if (!window->setMouseGrabEnabled(true)) {
        window->setKeyboardGrabEnabled(false);
        return false;
    }
    // Qt's own routing: every mouse and key event of the process goes to this
    // widget while it holds the grab.
    widget->grabKeyboard();
    widget->grabMouse();
    return true;
}

OverlayInputGrab::~OverlayInputGrab()
{
    release();
    m_state->alive = false;
}

QCoro::Task<bool> OverlayInputGrab::acquire(QWidget *widget, std::chrono::milliseconds patience)
{
    release();
    // The state is copied into the frame because this object may be gone when the coroutine
    // resumes after a sleep.
    const std::shared_ptr<State> state = m_state;
    const int generation = state->generation;
    QPointer<QWidget> target(widget);
    const auto step = std::chrono::milliseconds(20);
    for (auto waited = std::chrono::milliseconds(0);; waited += step) {
        if (!state->alive || state->generation != generation || !target)
            co_return false;
        if (tryGrab(target)) {
            m_widget = target;
            co_return true;
        }
        // Checked after each try, so a zero patience still makes one attempt.
        if (waited >= patience)
            break;
        co_await QCoro::sleepFor(step);
    }
    qCWarning(lcCapture) << "Could not take the pointer and keyboard for the overlay";
    co_return false;
}

void OverlayInputGrab::release()
{
    // The generation is bumped before anything else, so a pending acquire is cancelled even when
    // nothing is held yet.
    ++m_state->generation;
    QPointer<QWidget> widget = m_widget;
    m_widget = nullptr;
    if (!widget)
        return;
    if (QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
    if (QWidget::keyboardGrabber() == widget)
        widget->releaseKeyboard();
    if (QWindow *window = grabWindowOf(widget)) {
        window->setMouseGrabEnabled(false);
        window->setKeyboardGrabEnabled(false);
    }
}

} // namespace framelark
