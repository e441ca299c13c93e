/*
 * Holds the shared overlay slot as its holder's name: set to claim it, cleared to free it.
 */
#include "capture/OverlaySession.h"

namespace framelark {

bool OverlaySession::tryBegin(const QString &owner)
{
    if (isOpen())
        return false;
    // An empty name would leave the slot looking free, so it stands as "overlay".
    m_owner = owner.isEmpty() ? QStringLiteral("overlay") : owner;
    return true;
}

void OverlaySession::end()
{
    m_owner.clear();
}

} // namespace framelark
