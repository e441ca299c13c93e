#pragma once

#include "capture/ScreenCapturePermission.h"

#include <qcorotask.h>

namespace framelark {

// Screen-recording access, its alert and the restart that applies a grant.
class PermissionServiceProtocol
{
public:
    virtual ~PermissionServiceProtocol() = default;

    virtual ScreenCapturePermission status() const = 0;
    // Whether pictures of the screen may be taken now; never asks the user.
    virtual bool hasScreenAccess() const = 0;
    virtual void refreshStatus() = 0;
    // Asks for access (and remembers that it asked); true when granted.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual void openSettingsAndRestart() = 0;
    virtual void showPermissionAlert() = 0;
    virtual void restartApp() = 0;
    // At launch: whether a restart was pending a grant that is now present.
    virtual bool checkPendingPermission() = 0;
    // The next launch looks for a grant (checkPendingPermission): the user
    // went to the desktop's settings to give one.
    virtual void expectGrantAtNextLaunch() = 0;
};

} // namespace framelark
