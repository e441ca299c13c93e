#pragma once

namespace framelark {

// The desktop's screen-recording access for this program.
class ScreenAccess
{
public:
    virtual ~ScreenAccess() = default;
    // Whether pictures of the screen may be taken now; never asks the user.
    virtual bool hasAccess() const = 0;
    // Asks for access; true when it is granted.
    virtual bool requestAccess() = 0;
    // Opens the desktop's settings where the access is granted; false when the
    // desktop has no such place.
    virtual bool openSettings() = 0;
    // Whether the user grants the access at all; false where every program
    // has it (X11).
    virtual bool asksTheUser() const = 0;
};

} // namespace framelark
