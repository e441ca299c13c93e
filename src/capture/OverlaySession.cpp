#include "capture/OverlaySession.h"

namespace framelark {

namespace {
QString &currentOwner()
{
    static QString owner;
    return owner;
}
} // namespace

bool OverlaySession::tryBegin(const QString &owner)
{
    if (!currentOwner().isEmpty())
        return false;
    currentOwner() = owner.isEmpty() ? QStringLiteral("overlay") : owner;
    return true;
}

void OverlaySession::end()
{
    currentOwner().clear();
}

bool OverlaySession::isOpen()
{
    return !currentOwner().isEmpty();
}

QString OverlaySession::owner()
{
    return currentOwner();
}

} // namespace framelark
