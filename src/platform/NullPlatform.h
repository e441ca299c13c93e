#pragma once

#include "platform/DesktopPlatform.h"

#include <memory>

namespace framelark {

// A desktop the program cannot reach: no screens, and every request fails
// (a grab gives no picture, a hot key is not taken, the clipboard and the
// notifications refuse, the file manager does not open). The program runs
// on it as on a desktop where everything is refused, saying so where it
// would say so there, instead of touching a display it has no connection
// to. The last resort of a start where Qt has no X11 connection.
class NullPlatform : public DesktopPlatform
{
public:
    NullPlatform();
    ~NullPlatform() override;
    NullPlatform(const NullPlatform &) = delete;
    NullPlatform &operator=(const NullPlatform &) = delete;

    Screens &screens() override;
    ScreenAccess &screenAccess() override;
    DisplayCapture &displayCapture() override;
    std::unique_ptr<DisplayCapture> makeDisplayCapture(const Screens &screens) override;
    Windows &windows() override;
    ScrollInputWatch &scrollInput() override;
    std::unique_ptr<GlobalHotKeys> makeGlobalHotKeys() override;
    Clipboard &clipboard() override;
    Notifications &notifications() override;
    EventSounds &eventSounds() override;
    Workspace &workspace() override;
    OwnWindows &ownWindows() override;
    Compositor &compositor() override;
    WindowHints &windowHints() override;
    OverlaySurfaces &overlaySurfaces() override;
    KeyEventPointers &keyEventPointers() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace framelark
