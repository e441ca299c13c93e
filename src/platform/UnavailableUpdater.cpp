#include "platform/UnavailableUpdater.h"

#include "platform/PlatformLogging.h"

#include <QSettings>

namespace framelark {

const QString UnavailableUpdater::automaticallyChecksKey = QStringLiteral("updateAutomaticallyChecks");
const QString UnavailableUpdater::automaticallyDownloadsKey = QStringLiteral("updateAutomaticallyDownloads");

namespace {

bool readFlag(const QString &key)
{
    return QSettings().value(key, false).toBool();
}

void writeFlag(const QString &key, bool value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcPlatform) << "Could not write the update settings to" << settings.fileName();
}

} // namespace

void UnavailableUpdater::checkForUpdates()
{
    qCDebug(lcPlatform) << "No update service is available in this build";
}

bool UnavailableUpdater::automaticallyChecksForUpdates() const
{
    return readFlag(automaticallyChecksKey);
}

void UnavailableUpdater::setAutomaticallyChecksForUpdates(bool value)
{
    const bool before = automaticallyChecksForUpdates();
    writeFlag(automaticallyChecksKey, value);
    if (before != value)
        emit automaticallyChecksForUpdatesChanged(value);
}

bool UnavailableUpdater::automaticallyDownloadsUpdates() const
{
    return readFlag(automaticallyDownloadsKey);
}

void UnavailableUpdater::setAutomaticallyDownloadsUpdates(bool value)
{
    const bool before = automaticallyDownloadsUpdates();
    writeFlag(automaticallyDownloadsKey, value);
    if (before != value)
        emit automaticallyDownloadsUpdatesChanged(value);
}

} // namespace framelark
