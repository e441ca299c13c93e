#pragma once

#include <QObject>

namespace framelark {

// The software-update backend behind the program's update service: it runs
// its own checks and windows; the program starts a check, shows whether one
// may start now, and lets the user set whether updates are looked for and
// installed automatically. Each signal fires only on a real change.
class Updater : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool value);
    void automaticallyDownloadsUpdatesChanged(bool value);
};

} // namespace framelark
