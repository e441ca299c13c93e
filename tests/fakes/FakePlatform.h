/*
 * Puts together a desktop platform from test fakes, so the program runs against pictures,
 * clipboard, notifications, hot keys and windows that a test fills in and inspects. Every accessor
 * returns a member object, so a test reaches the same fake the program uses through those public
 * members. Display captures all read the one `pictures` hash by reference, so pictures a test adds
 * later are seen by the shared capture and by any capture made afterwards.
 */
#pragma once

#include "platform/DesktopPlatform.h"
#include "platform/DisplayCapture.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeCompositor.h"
#include "fakes/FakeEventSounds.h"
#include "fakes/FakeGlobalHotKeys.h"
#include "fakes/FakeKeyEventPointer.h"
#include "fakes/FakeNotifications.h"
#include "fakes/FakeOverlaySurface.h"
#include "fakes/FakeOwnWindows.h"
#include "fakes/FakeScreenAccess.h"
#include "fakes/FakeScreens.h"
#include "fakes/FakeWindowHints.h"
#include "fakes/FakeWindows.h"
#include "fakes/FakeWorkspace.h"
#include "platform/ScrollInput.h"

#include <QHash>
#include <QImage>

#include <memory>

namespace framelark {

// Display pictures a test sets, one per display id.
class FakeDisplayCapture : public DisplayCapture
{
public:
    // Holds a reference, not a copy: the hash must outlive the capture, and changes to it are seen
    // by later captures.
    explicit FakeDisplayCapture(const QHash<DisplayID, QImage> &pictures)
        : m_pictures(pictures)
    { }

    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) override
    {
        // Every call is counted, including the ones for ids that have no picture.
        ++grabs;
        if (!m_pictures.contains(id))
            co_return std::nullopt;
        co_return m_pictures.value(id);
    }

    int grabs = 0;

private:
    // Bound to FakePlatform::pictures, which is declared before `capture`, so the hash already
    // exists when the reference is taken.
    const QHash<DisplayID, QImage> &m_pictures;
};

// Scroll input that never comes.
class FakeScrollInputWatch : public ScrollInputWatch
{
public:
    // Starting always succeeds, but take() only ever hands back a default ScrollInput.
    bool start(QRect) override { return true; }
    void stop() override { }
    ScrollInput take() override { return {}; }
};

// A desktop made of the fakes, for a test to choose as the program's
// platform: what it shows and answers is what the test sets in its parts.
class FakePlatform : public DesktopPlatform
{
public:
    Screens &screens() override { return fakeScreens; }
    ScreenAccess &screenAccess() override { return access; }
    DisplayCapture &displayCapture() override { return capture; }
    std::unique_ptr<DisplayCapture> makeDisplayCapture(const Screens &) override
    {
        // Each new capture shares the platform's `pictures` and keeps its own grab count, separate
        // from the count of `capture`.
        return std::make_unique<FakeDisplayCapture>(pictures);
    }
    Windows &windows() override { return fakeWindows; }
    ScrollInputWatch &scrollInput() override { return scrollWatch; }
    std::unique_ptr<GlobalHotKeys> makeGlobalHotKeys() override { return std::make_unique<FakeGlobalHotKeys>(); }
    Clipboard &clipboard() override { return fakeClipboard; }
    Notifications &notifications() override { return fakeNotifications; }
    EventSounds &eventSounds() override { return sounds; }
    Workspace &workspace() override { return fakeWorkspace; }
    OwnWindows &ownWindows() override { return fakeOwnWindows; }
    Compositor &compositor() override { return fakeCompositor; }
    WindowHints &windowHints() override { return fakeWindowHints; }
    OverlaySurfaces &overlaySurfaces() override { return fakeOverlaySurfaces; }
    KeyEventPointers &keyEventPointers() override { return fakeKeyEventPointers; }

    FakeScreens fakeScreens;
    FakeScreenAccess access;
    // Keyed by display id; an id missing here makes captureDisplay return no picture.
    QHash<DisplayID, QImage> pictures;
    FakeDisplayCapture capture {pictures};
    FakeWindows fakeWindows;
    FakeScrollInputWatch scrollWatch;
    FakeClipboard fakeClipboard;
    FakeNotifications fakeNotifications;
    FakeEventSounds sounds;
    FakeWorkspace fakeWorkspace;
    FakeOwnWindows fakeOwnWindows;
    FakeCompositor fakeCompositor;
    FakeWindowHints fakeWindowHints;
    FakeOverlaySurfaces fakeOverlaySurfaces;
    FakeKeyEventPointers fakeKeyEventPointers;
};

} // namespace framelark
