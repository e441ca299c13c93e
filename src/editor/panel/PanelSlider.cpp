/*
 * Maps a real range onto QSlider's integer steps at ten per unit and reports the user's changes as
 * gestures. A handle drag runs from press to release. Key and wheel actions form a burst that
 * starts a gesture on its first action and finishes after burstPauseMs without another, on focus
 * loss, or on any other key. showValue moves the handle from outside without emitting anything.
 */
#include "editor/panel/PanelSlider.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace framelark {

namespace {

constexpr double stepsPerUnit = 10;

} // namespace

PanelSlider::PanelSlider(double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_burstPause(new QTimer(this))
{
    // Example: a range of 0 to 100 becomes 0 to 1000 steps; a single step is one unit and a page
    // step ten.
    setRange(int(std::lround(minimum * stepsPerUnit)), int(std::lround(maximum * stepsPerUnit)));
    setSingleStep(int(stepsPerUnit));
    setPageStep(int(stepsPerUnit * 10));
    setAttribute(Qt::WA_MacSmallSize);
    setMinimumWidth(40);
    m_burstPause->setSingleShot(true);
    m_burstPause->setInterval(burstPauseMs);
    connect(m_burstPause, &QTimer::timeout, this, &PanelSlider::finishBurst);
    // Every change the user makes is announced here first, before its value.
    connect(this, &QAbstractSlider::actionTriggered, this, &PanelSlider::userAction);
    connect(this, &QSlider::valueChanged, this, [this] { emit valueEdited(currentValue()); });
    connect(this, &QSlider::sliderPressed, this, [this] {
        // Pressing the handle mid-burst closes the burst first, so the drag gets a gesture of its
        // own.
        finishBurst();
        emit gestureStarted();
    });
    connect(this, &QSlider::sliderReleased, this, &PanelSlider::gestureFinished);
}

void PanelSlider::userAction()
{
    // A drag of the handle is a gesture of its own.
    if (isSliderDown())
        return;
    // Only a burst's first action emits gestureStarted; each later action restarts the pause
    // timer.
    if (!std::exchange(m_inBurst, true))
        emit gestureStarted();
    m_burstPause->start();
}

void PanelSlider::finishBurst()
{
    m_burstPause->stop();
    if (std::exchange(m_inBurst, false))
        emit gestureFinished();
}

void PanelSlider::wheelEvent(QWheelEvent *event)
{
    // Without focus the wheel event is ignored and goes on to the parent, so scrolling over the
    // panel scrolls it rather than changing sliders.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

void PanelSlider::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Unmodified arrow, paging, Home and End keys continue the burst; with a modifier they
        // fall through and end it.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)
            break;
        [[fallthrough]];
    default:
        // Ctrl+Z and the like find the burst over.
        finishBurst();
        break;
    }
    QSlider::keyPressEvent(event);
}

void PanelSlider::focusOutEvent(QFocusEvent *event)
{
    finishBurst();
    QSlider::focusOutEvent(event);
}

double PanelSlider::currentValue() const
{
    return value() / stepsPerUnit;
}

void PanelSlider::showValue(double value)
{
    // While the handle is held the user's position stands, and non-finite values are dropped.
    // Otherwise 12.34 is clamped to the range and becomes 123 steps.
    if (isSliderDown() || !std::isfinite(value))
        return;
    // Blocking signals keeps a value shown from outside from coming back as valueEdited or as a
    // user action.
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(std::clamp(value, m_minimum, m_maximum) * stepsPerUnit)));
}

} // namespace framelark
