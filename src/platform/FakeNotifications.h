/*
 * Records each posted notification, summary with its body, in order of posting; Posted's equality
 * lets a check compare the list against the values it expects.
 */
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

    void post(const QString &summary, const QString &body) override { posted.append({summary, body}); }

    QList<Posted> posted;
};

} // namespace framelark
