#pragma once

#include "platform/Updater.h"

namespace framelark {

class SettingsWriter;

// The backend of builds that ship without an update package (distribution
// packages update through the system): it can never check. The two automatic
// settings are kept in the user's settings file ("updateAutomaticallyChecks",
// "updateAutomaticallyDownloads", both off until set), so a build with a
// package finds the user's choice. They are read and stored through the
// program's settings.
class UnavailableUpdater : public Updater
{
    Q_OBJECT
public:
    static const QString automaticallyChecksKey;
    static const QString automaticallyDownloadsKey;

    explicit UnavailableUpdater(SettingsWriter &settings, QObject *parent = nullptr);

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool value) override;

private:
    SettingsWriter &m_settings;
};

} // namespace framelark
