#pragma once

#include "platform/ScreenAccess.h"

namespace framelark {

// An X server lets every client read the screen: access is always granted,
// and there is no settings page for it.
class X11ScreenAccess : public ScreenAccess
{
public:
    bool hasAccess() const override { return true; }
    bool requestAccess() override { return true; }
    bool openSettings() override { return false; }
    bool asksTheUser() const override { return false; }
};

} // namespace framelark
