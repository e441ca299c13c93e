#include "platform/UnavailableUpdater.h"

#include "platform/PlatformLogging.h"
#include "platform/StoredSetting.h"

#include <QSettings>

namespace framelark {

namespace {

const StoredSetting automaticallyChecks {"updateAutomaticallyChecks", false};
const StoredSetting automaticallyDownloads {"updateAutomaticallyDownloads", false};

bool readFlag(const StoredSetting<bool> &flag)
{
    return flag.applicationValue(lcPlatform());
}

void writeFlag(const StoredSetting<bool> &flag, bool value)
{
    QSettings settings;
    flag.writeTo(settings, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcPlatform) << "Could not write the update settings to" << settings.fileName();
}

} // namespace

const QString UnavailableUpdater::automaticallyChecksKey = QLatin1String(automaticallyChecks.key);
const QString UnavailableUpdater::automaticallyDownloadsKey = QLatin1String(automaticallyDownloads.key);

void UnavailableUpdater::checkForUpdates()
{
    qCDebug(lcPlatform) << "No update service is available in this build";
}

bool UnavailableUpdater::automaticallyChecksForUpdates() const
{
    return readFlag(automaticallyChecks);
}

void UnavailableUpdater::setAutomaticallyChecksForUpdates(bool value)
{
    const bool before = automaticallyChecksForUpdates();
    writeFlag(automaticallyChecks, value);
    if (before != value)
        emit automaticallyChecksForUpdatesChanged(value);
}

bool UnavailableUpdater::automaticallyDownloadsUpdates() const
{
    return readFlag(automaticallyDownloads);
}

void UnavailableUpdater::setAutomaticallyDownloadsUpdates(bool value)
{
    const bool before = automaticallyDownloadsUpdates();
    writeFlag(automaticallyDownloads, value);
    if (before != value)
        emit automaticallyDownloadsUpdatesChanged(value);
}

} // namespace framelark
