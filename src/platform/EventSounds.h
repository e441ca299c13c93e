#pragma once

#include <QStringList>

namespace framelark {

// The desktop's event sounds, played by name from its sound theme ("complete",
// "screen-capture"). Playing never blocks and never fails loudly: a desktop
// without sounds plays nothing.
class EventSounds
{
public:
    virtual ~EventSounds() = default;
    // Plays the first of `names` the sound theme has.
    virtual void play(const QStringList &names) = 0;
};

} // namespace framelark
