#pragma once

#include <QString>

namespace framelark {

// At most one selection overlay (region selector or window picker) is open at
// a time: both take the pointer and the keyboard, and a second one would
// steal them from the first and leave it waiting forever. The overlays that
// must not open together share one slot, made with them and handed to each.
class OverlaySession
{
public:
    OverlaySession() = default;
    OverlaySession(const OverlaySession &) = delete;
    OverlaySession &operator=(const OverlaySession &) = delete;

    // Claims the slot for `owner`; false while another one holds it.
    bool tryBegin(const QString &owner);
    void end();
    bool isOpen() const { return !m_owner.isEmpty(); }
    // Who holds the slot now (empty when free).
    const QString &owner() const { return m_owner; }

private:
    QString m_owner;
};

} // namespace framelark
