#pragma once

#include <QString>

namespace framelark {

// Posts desktop notifications. Posting never blocks and never fails towards
// the caller: with no notification service there is nothing to show.
class Notifications
{
public:
    virtual ~Notifications() = default;
    virtual void post(const QString &summary, const QString &body) = 0;
};

} // namespace framelark
