/*
 * Owns the Updater and mirrors its canCheckForUpdates flag, emitting only real changes; a check
 * goes straight to the backend.
 */
#include "app/UpdateService.h"

namespace framelark {

UpdateService::UpdateService(std::unique_ptr<Updater> updater, QObject *parent)
    : QObject(parent)
    , m_updater(std::move(updater))
{
    connect(m_updater.get(), &Updater::canCheckForUpdatesChanged, this, &UpdateService::setCanCheckForUpdates);
    // Connecting before reading means no change from the backend is lost in between.
    setCanCheckForUpdates(m_updater->canCheckForUpdates());
}

void UpdateService::checkForUpdates()
{
    m_updater->checkForUpdates();
}

void UpdateService::setCanCheckForUpdates(bool value)
{
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged(value);
}

} // namespace framelark
