/*
 * An updater for tests: checks are counted instead of run, automatic checks and downloads stay
 * off, and setCanCheck changes availability and emits the change signal, as a real updater would.
 */
#pragma once

#include "app/Updater.h"

namespace framelark::test {

class FakeUpdater : public Updater
{
    Q_OBJECT
public:
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override { }
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override { }

    void setCanCheck(bool value)
    {
        canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }

    bool canCheck = false;
    int checks = 0;
};

} // namespace framelark::test
