#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <utility>

namespace framelark {

// The one waiting caller of an overlay: suspended by wait(), resumed exactly
// once by resume(). The value travels in the awaiter, which lives in the
// waiting coroutine's frame, so the owner of this object may be gone by the
// time the caller runs again. The caller is resumed from the event loop, never
// from inside the input handler that finished the overlay.
template<typename T> class OverlayContinuation
{
public:
    struct Awaiter {
        OverlayContinuation *owner;
        std::optional<T> value;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            owner->m_handle = handle;
            owner->m_awaiter = this;
        }
        T await_resume() { return std::move(*value); }
    };

    OverlayContinuation() = default;
    OverlayContinuation(const OverlayContinuation &) = delete;
    OverlayContinuation &operator=(const OverlayContinuation &) = delete;

    Awaiter wait() { return Awaiter {this, std::nullopt}; }

    bool isWaiting() const { return m_awaiter != nullptr; }

    // Hands the value to the waiting caller; does nothing when none waits.
    void resume(T value)
    {
        if (!m_awaiter)
            return;
        m_awaiter->value = std::move(value);
        const std::coroutine_handle<> handle = std::exchange(m_handle, {});
        m_awaiter = nullptr;
        QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
    }

private:
    std::coroutine_handle<> m_handle;
    Awaiter *m_awaiter = nullptr;
};

} // namespace framelark
