/*
 * Stands in for an update service: checks are never possible, but the two automatic-update choices
 * are still read from and written to the program's settings. Each setter reads the current value,
 * stores the new one, then emits its change signal only when the two differ.
 */
#include "platform/UnavailableUpdater.h"

#include "platform/PlatformLogging.h"
#include "platform/StoredSetting.h"

namespace framelark {

namespace {

// Both read as false while the settings hold nothing under their key.
const StoredSetting automaticallyChecks {"updateAutomaticallyChecks", false};
const StoredSetting automaticallyDownloads {"updateAutomaticallyDownloads", false};

} // namespace

// Built from the settings' own keys, so callers name exactly what is stored.
const QString UnavailableUpdater::automaticallyChecksKey = QLatin1String(automaticallyChecks.key);
const QString UnavailableUpdater::automaticallyDownloadsKey = QLatin1String(automaticallyDownloads.key);

UnavailableUpdater::UnavailableUpdater(SettingsWriter &settings, QObject *parent)
    : Updater(parent)
    , m_settings(settings)
{ }

void UnavailableUpdater::checkForUpdates()
{
    qCDebug(lcPlatform) << "No update service is available in this build";
}

bool UnavailableUpdater::automaticallyChecksForUpdates() const
{
    return automaticallyChecks.valueIn(m_settings, lcPlatform());
}

void UnavailableUpdater::setAutomaticallyChecksForUpdates(bool value)
{
    // Read before storing: storing true over true leaves before equal to value, so no signal
    // fires.
    const bool before = automaticallyChecksForUpdates();
    automaticallyChecks.storeIn(m_settings, value);
    if (before != value)
        emit automaticallyChecksForUpdatesChanged(value);
}

bool UnavailableUpdater::automaticallyDownloadsUpdates() const
{
    return automaticallyDownloads.valueIn(m_settings, lcPlatform());
}

void UnavailableUpdater::setAutomaticallyDownloadsUpdates(bool value)
{
    const bool before = automaticallyDownloadsUpdates();
    automaticallyDownloads.storeIn(m_settings, value);
    if (before != value)
        emit automaticallyDownloadsUpdatesChanged(value);
}

} // namespace framelark
