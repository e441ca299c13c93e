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
            answered(taking ? std::optional<quint32>(quint32(posted.size())) : std::nullopt);
    }
    // The ids are the notifications' places in `posted`, from 1.
    void withdraw(quint32 id) override { withdrawn.append(id); }

    QList<Posted> posted;
    QList<quint32> withdrawn;
    // Whether a notification service takes them.
    bool taking = true;
};

} // namespace framelark
