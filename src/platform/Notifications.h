#pragma once

#include <QString>

#include <functional>

namespace framelark {

// Posts desktop notifications. Posting never blocks and never fails towards
// the caller: with no notification service there is nothing to show.
class Notifications
{
public:
    // Whether a notification service took the notification to show it.
    using Answered = std::function<void(bool taken)>;

    virtual ~Notifications() = default;
    // `answered`, when given, learns once, on the main thread, whether the
    // notification was taken.
    virtual void post(const QString &summary, const QString &body, Answered answered = {}) = 0;
};

} // namespace framelark
