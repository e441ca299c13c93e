#pragma once

#include "capture/OverlayContinuation.h"
#include "capture/OverlayInputGrab.h"
#include "capture/OverlaySession.h"
#include "platform/OwnWindows.h"
#include "platform/WindowDeparture.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace framelark {

// The life of one selection overlay, whatever it draws: the claim on the
// overlay slot it shares with the other selection overlays, the pointer and keyboard it holds, the one caller
// waiting for its result, the result it ended with, and its windows leaving
// the screen after a choice. The owner keeps its windows and ends the
// selection in two steps: close() with the result, hiding its windows, then
// handOver().
template<typename Result> class OverlaySelection
{
public:
    using Outcome = std::optional<Result>;

    // `ownWindows`: where the overlay's windows are watched leaving the
    // screen; `session`: the slot shared with the overlays that must not be
    // open at the same time as this one.
    OverlaySelection(OwnWindows &ownWindows, OverlaySession &session)
        : m_ownWindows(ownWindows)
        , m_session(session)
    { }
    OverlaySelection(const OverlaySelection &) = delete;
    OverlaySelection &operator=(const OverlaySelection &) = delete;
    ~OverlaySelection() { *m_alive = false; }

    // Claims the overlay slot for `owner` and starts afresh; false while
    // another overlay holds the slot (that one goes on undisturbed).
    bool begin(const QString &owner)
    {
        if (!m_session.tryBegin(owner))
            return false;
        m_active = true;
        m_ended = false;
        m_outcome.reset();
        m_departure.reset();
        return true;
    }

    bool isActive() const { return m_active; }
    // Who holds the shared slot now: this selection or another (empty when
    // free).
    const QString &slotHolder() const { return m_session.owner(); }
    // Shown and holding the pointer and the keyboard.
    bool isReady() const { return m_active && m_grab.isHeld(); }
    // Whether the selection ended while its owner was waiting for something
    // (a picture, a window list): the owner then returns takeOutcome() at
    // once.
    bool hasEnded() const { return m_ended; }
    // The outcome, taken once: kept past its caller, a result would keep
    // what it holds (a screen's picture) until the next selection.
    Outcome takeOutcome() { return std::exchange(m_outcome, std::nullopt); }

    // How long to wait for another client to let go of the pointer or the
    // keyboard before giving up.
    void setGrabPatience(std::chrono::milliseconds patience) { m_grabPatience = patience; }

    // Takes the pointer and the keyboard for `widget` (shown already) and
    // waits for the selection's result. When the input cannot be had,
    // `giveUp` is called to end the selection with nothing. Safe to await
    // when the owner (and this object) may be destroyed meanwhile.
    QCoro::Task<Outcome> holdInputAndWait(QWidget *widget, std::function<void()> giveUp)
    {
        const std::shared_ptr<bool> alive = m_alive;
        QCoro::Task<bool> grabbing = m_grab.acquire(widget, m_grabPatience);
        const bool grabbed = co_await std::move(grabbing);
        if (!*alive)
            co_return std::nullopt;
        if (m_ended)
            co_return takeOutcome();
        if (!grabbed) {
            giveUp();
            co_return std::nullopt;
        }
        typename OverlayContinuation<Outcome>::Awaiter waiting = m_continuation.wait();
        co_return co_await waiting;
    }

    // Ends the selection with `outcome` and gives back the input; false when
    // none was open. The owner hides `windows`, its windows, and then calls
    // handOver(). After a choice, the windows are watched as they leave the
    // screen, for the capture that follows (see gone()).
    bool close(Outcome outcome, const QList<QWindow *> &windows)
    {
        if (!m_active)
            return false;
        m_active = false;
        m_ended = true;
        m_outcome = std::move(outcome);
        m_grab.release();
        if (m_outcome)
            m_departure = m_ownWindows.departureOf(windows);
        return true;
    }

    // Finishes once the windows of the last selection that ended with a
    // choice are gone from the screen within `within` (native pixels; none:
    // wherever they were), or `bound` after they started to go; at once when
    // there are none.
    QCoro::Task<void> gone(std::chrono::milliseconds bound, std::optional<QRect> within)
    {
        const std::shared_ptr<WindowDeparture> departure = std::exchange(m_departure, nullptr);
        if (!departure)
            co_return;
        QCoro::Task<bool> going = departure->gone(bound, within);
        co_await going;
    }

    // Frees the overlay slot and resumes the waiting caller, from the event
    // loop, with the outcome close() was given.
    void handOver()
    {
        m_session.end();
        if (m_continuation.isWaiting())
            m_continuation.resume(takeOutcome());
    }

private:
    OwnWindows &m_ownWindows;
    OverlaySession &m_session;
    OverlayContinuation<Outcome> m_continuation;
    OverlayInputGrab m_grab;
    std::chrono::milliseconds m_grabPatience {1000};
    bool m_active = false;
    bool m_ended = false;
    Outcome m_outcome;
    std::shared_ptr<WindowDeparture> m_departure;
    // Outlives this object, so that a wait for the input that comes back
    // after the owner is gone touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace framelark
