#pragma once

#include "platform/DesktopPlatform.h"

#include <memory>

namespace framelark {

class CanberraEventSounds;
class DBusNotifications;
class DesktopWorkspace;
class SystemClipboard;
class X11Compositor;
class X11DisplayCapture;
class X11KeyEventPointers;
class X11OverlaySurfaces;
class X11OwnWindows;
class X11ScreenAccess;
class X11Screens;
class X11ScrollInput;
class X11WindowHints;
class X11Windows;

// The X11 desktop (the clipboard and the file manager through Qt, the
// notifications over D-Bus, the event sounds through libcanberra). Each part is made when first asked for, so that a part
// nobody uses (the scrolling capture's input watch, the window list) opens
// no X connection and starts no worker. Main thread only.
class X11Platform : public DesktopPlatform
{
public:
    X11Platform();
    ~X11Platform() override;
    X11Platform(const X11Platform &) = delete;
    X11Platform &operator=(const X11Platform &) = delete;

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
    std::unique_ptr<X11Screens> m_screens;
    std::unique_ptr<X11ScreenAccess> m_screenAccess;
    std::unique_ptr<X11DisplayCapture> m_displayCapture;
    std::unique_ptr<X11Windows> m_windows;
    std::unique_ptr<X11ScrollInput> m_scrollInput;
    std::unique_ptr<SystemClipboard> m_clipboard;
    std::unique_ptr<DBusNotifications> m_notifications;
    std::unique_ptr<CanberraEventSounds> m_eventSounds;
    std::unique_ptr<DesktopWorkspace> m_workspace;
    std::unique_ptr<X11OwnWindows> m_ownWindows;
    std::unique_ptr<X11Compositor> m_compositor;
    std::unique_ptr<X11WindowHints> m_windowHints;
    std::unique_ptr<X11OverlaySurfaces> m_overlaySurfaces;
    std::unique_ptr<X11KeyEventPointers> m_keyEventPointers;
};

} // namespace framelark
