#pragma once

#include "platform/Updater.h"

namespace framelark {

// The backend of builds that ship without an update package (distribution
// packages update through the system): it can never check. The two automatic
// settings are kept in the user's settings file ("updateAutomaticallyChecks",
// "updateAutomaticallyDownloads", both off until set), so a build with a
// package finds the user's choice.
class UnavailableUpdater : public Updater
{
    Q_OBJECT
public:
    static const QString automaticallyChecksKey;
    static const QString automaticallyDownloadsKey;

    using Updater::Updater;

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool value) override;
};

} // namespace framelark
