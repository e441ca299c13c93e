#pragma once

#include "platform/ScreenAccess.h"

namespace framelark {

// Screen access as a test sets it: missing by default (the "not determined"
// state of a fresh installation), and refused when asked unless
// `grantOnRequest` is set.
class FakeScreenAccess : public ScreenAccess
{
public:
    bool hasAccess() const override { return access; }
    bool requestAccess() override
    {
        ++requests;
        if (grantOnRequest)
            access = true;
        return access;
    }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }

    bool asksTheUser() const override { return asks; }

    bool access = false;
    bool grantOnRequest = false;
    // A desktop whose access the user grants (the permission step shows).
    bool asks = true;
    int requests = 0;
    int settingsOpened = 0;
};

} // namespace framelark
