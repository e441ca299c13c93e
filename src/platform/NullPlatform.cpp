/*
 * Stands in for a desktop the program cannot reach: most services here answer with nothing, false
 * or an empty result, so callers take the paths they take on refusal, and a few answer true where
 * a refusal would send the user after something no setting gives. One of each shared service lives
 * in Parts, owned by the NullPlatform. The accessors hand out references into Parts, while the
 * make methods and factories build a new object per call that the caller owns. Each coroutine here
 * returns its result without waiting on anything.
 */
#include "platform/NullPlatform.h"

#include "platform/Clipboard.h"
#include "platform/Compositor.h"
#include "platform/DisplayCapture.h"
#include "platform/EventSounds.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyEventPointer.h"
#include "platform/KeyEventPointers.h"
#include "platform/Notifications.h"
#include "platform/OverlaySurface.h"
#include "platform/OverlaySurfaces.h"
#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"
#include "platform/ScreenAccess.h"
#include "platform/Screens.h"
#include "platform/ScrollInput.h"
#include "platform/WindowDeparture.h"
#include "platform/WindowHints.h"
#include "platform/Windows.h"
#include "platform/Workspace.h"

namespace framelark {

namespace {

// No screens: the list is empty, and neither the primary nor any id finds one, so nothing can be
// placed or grabbed.
class NoScreens : public Screens
{
public:
    QList<ScreenInfo> screens() const override { return {}; }
    std::optional<ScreenInfo> primary() const override { return std::nullopt; }
    std::optional<ScreenInfo> screen(DisplayID) const override { return std::nullopt; }
};

// Nothing withholds the screens: there are none, and each grab fails. A
// refusal here would send the user to grant an access no setting gives.
class NoScreenAccess : public ScreenAccess
{
public:
    bool hasAccess() const override { return true; }
    bool requestAccess() override { return true; }
    bool openSettings() override { return false; }
    bool asksTheUser() const override { return false; }
};

// Every grab, whole display or part, gives no picture, as a grab that failed.
class NoDisplayCapture : public DisplayCapture
{
public:
    QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QImage>> captureDisplayPart(DisplayID, QRect) override { co_return std::nullopt; }
};

class NoWindows : public Windows
{
public:
    QCoro::Task<QList<WindowInfo>> listWindows() override { co_return QList<WindowInfo>(); }
    QCoro::Task<std::optional<QImage>> captureWindow(WindowID) override { co_return std::nullopt; }
};

// start() is refused for any area, so no scrolling is ever watched; stop() and take() then have
// nothing to end or hand over.
class NoScrollInput : public ScrollInputWatch
{
public:
    bool start(QRect) override { return false; }
    void stop() override { }
    ScrollInput take() override { return {}; }
};

// Hot keys are never taken: registerHotKey() refuses every key, and the handlers given are
// dropped, so none is ever called.
class NoHotKeys : public GlobalHotKeys
{
public:
    void setHandler(Handler) override { }
    bool registerHotKey(quint32, const HotKey &) override { return false; }
    void setRegrabHandler(RegrabHandler) override { }
};

class NoClipboard : public Clipboard
{
public:
    bool setPng(const QByteArray &, const QImage &) override { return false; }
    bool setText(const QString &) override { return false; }
};

class NoNotifications : public Notifications
{
public:
    // `answered` runs at once, inside post(), with none: the caller learns that no service took
    // the notification before post() returns.
    void post(const QString &, const QString &, Answered answered) override
    {
        if (answered)
            answered(std::nullopt);
    }
    // No id is ever given out, so there is nothing to take off the screen.
    void withdraw(quint32) override { }
};

class NoEventSounds : public EventSounds
{
public:
    void play(const QStringList &) override { }
};

class NoWorkspace : public Workspace
{
public:
    // Neither the URL nor the file is opened; false lets the caller say so.
    bool openUrl(const QUrl &) override { return false; }
    bool revealFile(const QString &) override { return false; }
};

// Nothing of ours shows on a desktop with no screens: there is nothing to
// hide, and nothing to wait for.
class NothingHidden : public OwnWindowsHider
{
public:
    void restore() override { }
    int hiddenCount() const override { return 0; }
    // True at once, for any time limit and area, so a caller waiting on it goes on without delay.
    QCoro::Task<bool> gone(std::chrono::milliseconds, std::optional<QRect>) override { co_return true; }
};

class NothingDeparting : public WindowDeparture
{
public:
    // Empty, and gone at once: a caller waiting for windows to leave goes on.
    bool isEmpty() const override { return true; }
    QCoro::Task<bool> gone(std::chrono::milliseconds, std::optional<QRect>) override { co_return true; }
};

class NoOwnWindows : public OwnWindows
{
public:
    // Each call hands out a new NothingHidden owned by the caller; restoring it does nothing.
    std::unique_ptr<OwnWindowsHider> hide(const QRect &) override { return std::make_unique<NothingHidden>(); }
    bool shownOver(const QRect &) override { return false; }
    std::unique_ptr<WindowDeparture> departureOf(const QList<QWindow *> &) override
    {
        return std::make_unique<NothingDeparting>();
    }
};

class NoCompositor : public Compositor
{
public:
    bool isActive() override { return false; }
};

class NoWindowHints : public WindowHints
{
public:
    void keepOutOfTaskbar(QWindow *) override { }
    void redrawDesktop(const QRect &, qreal) override { }
    // 0 as the keyboard holder; keyboardBack() ignores whatever it is handed back.
    quint32 keyboardHolder() override { return 0; }
    void keyboardBack(quint32, quint32) override { }
};

// Draws nowhere: the overlay's window shows whatever Qt paints in it.
class NoOverlaySurface : public OverlaySurface
{
public:
    // canDim() false tells callers to compose every part themselves, and keepShown() false says
    // nothing was kept to restore.
    bool canDim() const override { return false; }
    void dim(const QRect &, const QColor &) override { }
    void put(const QImage &, QPoint) override { }
    bool keepShown() override { return false; }
    void restore(const QRect &) override { }
    void flush() override { }
    // The handler is dropped, so lost pixels are never reported.
    void onLostPixels(std::function<void(const QRect &)>) override { }
};

class NoOverlaySurfaces : public OverlaySurfaces
{
public:
    // A new surface for any window id, owned by the caller.
    std::unique_ptr<OverlaySurface> surfaceFor(quint32) override { return std::make_unique<NoOverlaySurface>(); }
};

class NoKeyEventPointer : public KeyEventPointer
{
public:
    std::optional<QPointF> pointerAt(const QKeyEvent &) const override { return std::nullopt; }
};

class NoKeyEventPointers : public KeyEventPointers
{
public:
    // Each watch gives a new pointer source that knows no position at any key.
    std::unique_ptr<KeyEventPointer> watch(const Screens &) override { return std::make_unique<NoKeyEventPointer>(); }
};

} // namespace

// One of each shared service, made with the platform and ending with it; the references the
// accessors return stay valid only while this NullPlatform lives.
struct NullPlatform::Parts {
    NoScreens screens;
    NoScreenAccess access;
    NoDisplayCapture capture;
    NoWindows windows;
    NoScrollInput scrollInput;
    NoClipboard clipboard;
    NoNotifications notifications;
    NoEventSounds sounds;
    NoWorkspace workspace;
    NoOwnWindows ownWindows;
    NoCompositor compositor;
    NoWindowHints windowHints;
    NoOverlaySurfaces overlaySurfaces;
    NoKeyEventPointers keyEventPointers;
};

NullPlatform::NullPlatform()
    : m_parts(std::make_unique<Parts>())
{ }

NullPlatform::~NullPlatform() = default;

Screens &NullPlatform::screens() { return m_parts->screens; }
ScreenAccess &NullPlatform::screenAccess() { return m_parts->access; }
DisplayCapture &NullPlatform::displayCapture() { return m_parts->capture; }
// A new capture per call, owned by the caller, that gives no picture whatever screens it is given.
std::unique_ptr<DisplayCapture> NullPlatform::makeDisplayCapture(const Screens &)
{
    return std::make_unique<NoDisplayCapture>();
}
Windows &NullPlatform::windows() { return m_parts->windows; }
ScrollInputWatch &NullPlatform::scrollInput() { return m_parts->scrollInput; }
std::unique_ptr<GlobalHotKeys> NullPlatform::makeGlobalHotKeys() { return std::make_unique<NoHotKeys>(); }
Clipboard &NullPlatform::clipboard() { return m_parts->clipboard; }
Notifications &NullPlatform::notifications() { return m_parts->notifications; }
EventSounds &NullPlatform::eventSounds() { return m_parts->sounds; }
Workspace &NullPlatform::workspace() { return m_parts->workspace; }
OwnWindows &NullPlatform::ownWindows() { return m_parts->ownWindows; }
Compositor &NullPlatform::compositor() { return m_parts->compositor; }
WindowHints &NullPlatform::windowHints() { return m_parts->windowHints; }
OverlaySurfaces &NullPlatform::overlaySurfaces() { return m_parts->overlaySurfaces; }
KeyEventPointers &NullPlatform::keyEventPointers() { return m_parts->keyEventPointers; }

} // namespace framelark
