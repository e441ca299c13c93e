#pragma once

#include "platform/Updater.h"

#include <QObject>

#include <memory>

namespace framelark {

// Starts the update backend with the program and republishes whether a check
// may start now, for the tray menu.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    explicit UpdateService(std::unique_ptr<Updater> updater, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    void checkForUpdates();
    Updater &updater() { return *m_updater; }

signals:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void setCanCheckForUpdates(bool value);

    std::unique_ptr<Updater> m_updater;
    bool m_canCheckForUpdates = false;
};

} // namespace framelark
