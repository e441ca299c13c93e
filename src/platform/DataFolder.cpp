/*
 * Builds the user data folder from Qt's generic data location, or from the home folder's
 * .local/share when Qt gives none.
 */
#include "platform/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace framelark {

QString userDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Framelark");
}

} // namespace framelark
