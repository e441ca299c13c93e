/*
 * Builds each X11 part of the desktop platform on first use and keeps it for the platform's whole
 * life, handing out references to it. Parts that need the screens, the display capture and the
 * window list, get them through screens(), so the screen list is made before them.
 * makeDisplayCapture() and makeGlobalHotKeys() instead make a new object on each call, owned by
 * the caller.
 */
#include "platform/X11Platform.h"

#include "platform/CanberraEventSounds.h"
#include "platform/DBusNotifications.h"
#include "platform/DesktopWorkspace.h"
#include "platform/SystemClipboard.h"
#include "platform/X11Compositor.h"
#include "platform/X11DisplayCapture.h"
#include "platform/X11GlobalHotKeys.h"
#include "platform/X11KeyEventPointer.h"
#include "platform/X11OverlaySurface.h"
#include "platform/X11OwnWindows.h"
#include "platform/X11ScreenAccess.h"
#include "platform/X11Screens.h"
#include "platform/X11ScrollInput.h"
#include "platform/X11WindowHints.h"
#include "platform/X11Windows.h"

namespace framelark {

X11Platform::X11Platform() = default;

// Defaulted here, where the part types are complete: the header only declares them, and each
// unique_ptr member needs the full type to delete it.
X11Platform::~X11Platform() = default;

Screens &X11Platform::screens()
{
    // Made on the first call; every later call returns the same object, which lives as long as the
    // platform.
    if (!m_screens)
        m_screens = std::make_unique<X11Screens>();
    return *m_screens;
}

ScreenAccess &X11Platform::screenAccess()
{
    if (!m_screenAccess)
        m_screenAccess = std::make_unique<X11ScreenAccess>();
    return *m_screenAccess;
}

DisplayCapture &X11Platform::displayCapture()
{
    // Calls screens() first, which makes the screen list if nobody has asked for it yet.
    if (!m_displayCapture)
        m_displayCapture = std::make_unique<X11DisplayCapture>(screens());
    return *m_displayCapture;
}

// Unlike displayCapture(), a new capture on each call, owned by the caller and built on the
// screens it is given rather than this platform's own.
std::unique_ptr<DisplayCapture> X11Platform::makeDisplayCapture(const Screens &screens)
{
    // Its frames are taken once a flow is under way, never at a hot key:
    // bringing its bands back costs nobody's overlay, and its grabs may
    // not come again for days.
    return std::make_unique<X11DisplayCapture>(screens, X11DisplayCapture::BandsAtRest::givenBack);
}

Windows &X11Platform::windows()
{
    // The window list gets this platform's screens, made here first if needed.
    if (!m_windows)
        m_windows = std::make_unique<X11Windows>(screens());
    return *m_windows;
}

ScrollInputWatch &X11Platform::scrollInput()
{
    if (!m_scrollInput)
        m_scrollInput = std::make_unique<X11ScrollInput>();
    return *m_scrollInput;
}

// A separate object on each call, which the caller owns and may drop at any time.
std::unique_ptr<GlobalHotKeys> X11Platform::makeGlobalHotKeys()
{
    return std::make_unique<X11GlobalHotKeys>();
}

Clipboard &X11Platform::clipboard()
{
    if (!m_clipboard)
        m_clipboard = std::make_unique<SystemClipboard>();
    return *m_clipboard;
}

Notifications &X11Platform::notifications()
{
    if (!m_notifications)
        m_notifications = std::make_unique<DBusNotifications>();
    return *m_notifications;
}

EventSounds &X11Platform::eventSounds()
{
    if (!m_eventSounds)
        m_eventSounds = std::make_unique<CanberraEventSounds>();
    return *m_eventSounds;
}

Workspace &X11Platform::workspace()
{
    if (!m_workspace)
        m_workspace = std::make_unique<DesktopWorkspace>();
    return *m_workspace;
}

OwnWindows &X11Platform::ownWindows()
{
    if (!m_ownWindows)
        m_ownWindows = std::make_unique<X11OwnWindows>();
    return *m_ownWindows;
}

Compositor &X11Platform::compositor()
{
    if (!m_compositor)
        m_compositor = std::make_unique<X11Compositor>();
    return *m_compositor;
}

WindowHints &X11Platform::windowHints()
{
    if (!m_windowHints)
        m_windowHints = std::make_unique<X11WindowHints>();
    return *m_windowHints;
}

OverlaySurfaces &X11Platform::overlaySurfaces()
{
    // The factory holds no state; each surface it makes belongs to whoever asked for it.
    if (!m_overlaySurfaces)
        m_overlaySurfaces = std::make_unique<X11OverlaySurfaces>();
    return *m_overlaySurfaces;
}

KeyEventPointers &X11Platform::keyEventPointers()
{
    if (!m_keyEventPointers)
        m_keyEventPointers = std::make_unique<X11KeyEventPointers>();
    return *m_keyEventPointers;
}

} // namespace framelark
