#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace framelark {

// Posts desktop notifications. Posting never blocks and never fails towards
// the caller: with no notification service there is nothing to show.
class Notifications
{
public:
    // The service's id for a notification it took to show; none when no
    // service took it.
    using Answered = std::function<void(std::optional<quint32> taken)>;

    virtual ~Notifications() = default;
    // `answered`, when given, learns once, on the main thread, whether the
    // notification was taken.
    virtual void post(const QString &summary, const QString &body, Answered answered = {}) = 0;
    // Takes a notification the service took (`answered`'s id) off the
    // screen, if it still shows there. Never blocks.
    virtual void withdraw(quint32 id) = 0;
};

} // namespace framelark
