#pragma once

#include <QObject>

namespace framelark {

// The software-update backend behind UpdateService: it runs its own checks
// and windows; the program only starts a check and shows whether one may
// start now.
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
};

} // namespace framelark
