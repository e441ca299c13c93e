#pragma once

#include "platform/Notifications.h"

#include <QList>

namespace framelark {

class FakeNotifications : public Notifications
{
public:
    struct Posted {
        QString summary;
        QString body;
        bool operator==(const Posted &) const = default;
    };

    void post(const QString &summary, const QString &body, Answered answered = {}) override
    {
        posted.append({summary, body});
        if (answered)
            answered(taking);
    }

    QList<Posted> posted;
    // Whether a notification service takes them.
    bool taking = true;
};

} // namespace framelark
