#pragma once

#include <memory>

namespace framelark {

class Clipboard;
class Compositor;
class DisplayCapture;
class EventSounds;
class GlobalHotKeys;
class KeyEventPointers;
class Notifications;
class OverlaySurfaces;
class OwnWindows;
class ScreenAccess;
class Screens;
class ScrollInputWatch;
class WindowHints;
class Windows;
class Workspace;

// The desktop the program works on: its screens, the pictures of them, its
// windows and whether the program may read them, the wheel and keys a
// scrolling capture watches, its hot keys, clipboard, notifications, event
// sounds and file manager, this program's own windows as pictures of it see
// them, its compositor, what its window manager is told of our windows, and
// what the selection overlays draw through and read of the keys. The start
// of the program makes it (the X11 desktop, X11Platform, or NullPlatform
// where Qt has no X11 connection) and hands it to the program's root, which
// hands its parts to whatever needs them; tests hand fakes of the parts to
// the same places. It outlives the program's root.
class DesktopPlatform
{
public:
    virtual ~DesktopPlatform() = default;

    virtual Screens &screens() = 0;
    virtual ScreenAccess &screenAccess() = 0;
    virtual DisplayCapture &displayCapture() = 0;
    // A grabber of its own, for frames taken apart from the captures (a
    // scrolling capture's, on a thread of its own): it looks the screens up
    // in `screens`, and is used and destroyed on the thread it was made on.
    virtual std::unique_ptr<DisplayCapture> makeDisplayCapture(const Screens &screens) = 0;
    virtual Windows &windows() = 0;
    virtual ScrollInputWatch &scrollInput() = 0;
    // Hot keys of their own for each part that holds keys (each takes and
    // gives back only its own).
    virtual std::unique_ptr<GlobalHotKeys> makeGlobalHotKeys() = 0;
    virtual Clipboard &clipboard() = 0;
    virtual Notifications &notifications() = 0;
    virtual EventSounds &eventSounds() = 0;
    virtual Workspace &workspace() = 0;
    virtual OwnWindows &ownWindows() = 0;
    virtual Compositor &compositor() = 0;
    virtual WindowHints &windowHints() = 0;
    virtual OverlaySurfaces &overlaySurfaces() = 0;
    virtual KeyEventPointers &keyEventPointers() = 0;
};

} // namespace framelark
