#pragma once

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <chrono>
#include <memory>

namespace framelark {

// Holds the pointer and the keyboard for one overlay widget. Without a window
// manager nothing else routes input to an override-redirect window, so the
// overlay takes both for as long as it is open and gives them back on every
// way out (the destructor included).
class OverlayInputGrab
{
public:
    OverlayInputGrab() = default;
    OverlayInputGrab(const OverlayInputGrab &) = delete;
    OverlayInputGrab &operator=(const OverlayInputGrab &) = delete;
    ~OverlayInputGrab();

    // Grabs both for `widget` (shown already). Another client may hold either
    // for a moment (a key still down on a passive grab), so this retries until
    // `patience` runs out; false when it never succeeded, or when release() or
    // the destructor came first, and then nothing is held.
    QCoro::Task<bool> acquire(QWidget *widget, std::chrono::milliseconds patience = std::chrono::milliseconds(1000));

    void release();
    bool isHeld() const { return m_widget != nullptr; }
    QWidget *widget() const { return m_widget; }

private:
    // Outlives this object, so that an acquire still waiting for its next try
    // sees that it must stop.
    struct State {
        bool alive = true;
        int generation = 0;
    };

    bool tryGrab(QWidget *widget);

    QPointer<QWidget> m_widget;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace framelark
