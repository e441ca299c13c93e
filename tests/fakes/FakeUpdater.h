#pragma once

#include "platform/Updater.h"

namespace framelark::test {

// An update backend a test drives: whether it can check, how often it was
// asked to, and its two automatic settings in memory.
class FakeUpdater : public Updater
{
    Q_OBJECT
public:
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool value) override
    {
        if (automaticallyChecks == value)
            return;
        automaticallyChecks = value;
        emit automaticallyChecksForUpdatesChanged(value);
    }
    bool automaticallyDownloadsUpdates() const override { return automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override
    {
        if (automaticallyDownloads == value)
            return;
        automaticallyDownloads = value;
        emit automaticallyDownloadsUpdatesChanged(value);
    }

    void setCanCheck(bool value)
    {
        canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }

    bool canCheck = false;
    int checks = 0;
    bool automaticallyChecks = false;
    bool automaticallyDownloads = false;
};

} // namespace framelark::test
