#pragma once

#include "platform/EventSounds.h"

namespace framelark {

// Event sounds through the desktop's sound library, loaded when first needed
// so that a machine without it runs the same program silently.
class CanberraEventSounds : public EventSounds
{
public:
    CanberraEventSounds();
    ~CanberraEventSounds() override;
    CanberraEventSounds(const CanberraEventSounds &) = delete;
    CanberraEventSounds &operator=(const CanberraEventSounds &) = delete;

    void play(const QStringList &names) override;

private:
    bool load();

    void *m_library = nullptr;
    void *m_context = nullptr;
    bool m_tried = false;
    int (*m_play)(void *, unsigned, ...) = nullptr;
    int (*m_destroy)(void *) = nullptr;
};

} // namespace framelark
