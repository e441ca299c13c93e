#pragma once

#include "app/Updater.h"

namespace framelark {

// The backend of builds that ship without an update package (distribution
// packages update through the system): it can never check.
class UnavailableUpdater : public Updater
{
    Q_OBJECT
public:
    using Updater::Updater;

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool value) override { m_automaticallyChecks = value; }
    bool automaticallyDownloadsUpdates() const override { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override { m_automaticallyDownloads = value; }

private:
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
};

} // namespace framelark
