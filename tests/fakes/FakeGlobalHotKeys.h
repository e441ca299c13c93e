#pragma once

#include "platform/GlobalHotKeys.h"

#include <QList>

namespace framelark {

// Hot keys without a keyboard: a test says which combinations another program
// holds and presses them by hand.
class FakeGlobalHotKeys : public GlobalHotKeys
{
public:
    struct Registration {
        quint32 id = 0;
        HotKey hotKey;
        bool operator==(const Registration &) const = default;
    };

    void setHandler(Handler value) override { handler = std::move(value); }
    bool registerHotKey(quint32 id, const HotKey &hotKey) override
    {
        attempts.append({id, hotKey});
        if (heldElsewhere.contains(hotKey))
            return false;
        registered.append({id, hotKey});
        return true;
    }

    void setRegrabHandler(RegrabHandler value) override { regrabHandler = std::move(value); }

    // As after a new keyboard mapping: each combination tried again, the
    // ones in heldElsewhere now refused.
    void remap()
    {
        registered.clear();
        QList<quint32> held;
        for (const auto &attempt : std::as_const(attempts)) {
            if (heldElsewhere.contains(attempt.hotKey) || held.contains(attempt.id))
                continue;
            registered.append(attempt);
            held.append(attempt.id);
        }
        if (regrabHandler)
            regrabHandler(held);
    }

    // Delivers a press the way the desktop would: only registered
    // combinations reach the handler. Returns whether one did.
    bool press(const HotKey &hotKey)
    {
        for (const auto &r : registered) {
            if (r.hotKey == hotKey) {
                if (handler)
                    handler(r.id);
                return true;
            }
        }
        return false;
    }

    Handler handler;
    RegrabHandler regrabHandler;
    QList<HotKey> heldElsewhere;
    QList<Registration> attempts;
    QList<Registration> registered;
};

} // namespace framelark
