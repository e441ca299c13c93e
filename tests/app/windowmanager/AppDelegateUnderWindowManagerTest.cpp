// Runs apart from the other tests of the program: the window manager it
// starts would change how the windows of the tests after it are handled.
#include "app/AppDelegate.h"

#include "fakes/FakeUpdater.h"
#include "app/UpdateService.h"
#include "platform/X11OwnWindowsHider.h"
#include "support/SelfDrawingWindow.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"
#include "support/WindowWaits.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace framelark;
using framelark::test::FakeUpdater;
using Policy = AppDelegate::ActivationPolicy;

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, false, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return a;
}

// A window-valued property of `window` as the server has it; 0 when unset.
xcb_window_t windowProperty(xcb_connection_t *c, xcb_window_t window, const char *name)
{
    auto *reply = xcb_get_property_reply(
        c, xcb_get_property(c, false, window, atom(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// A window of another program, on a connection of its own, that the window
// manager frames; made the active one as the user makes it by clicking it.
class OtherProgramWindow
{
public:
    explicit OtherProgramWindow(const QRect &geometry)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        const quint32 background = 0x336699;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, qint16(geometry.x()),
            qint16(geometry.y()), quint16(geometry.width()), quint16(geometry.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(m_connection, m_window);
        sync();
    }
    ~OtherProgramWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        sync();
        xcb_disconnect(m_connection);
    }
    OtherProgramWindow(const OtherProgramWindow &) = delete;
    OtherProgramWindow &operator=(const OtherProgramWindow &) = delete;

    xcb_window_t id() const { return m_window; }
    // Asks the window manager to make it the active window, as a pager or a
    // click on it does.
    void activate()
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = atom(m_connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&message));
        sync();
    }
    // The window the window manager says is active.
    xcb_window_t activeWindow() { return windowProperty(m_connection, m_root, "_NET_ACTIVE_WINDOW"); }
    // Returns once the window manager has handled every request sent to it
    // before: it answers a question about a window's frame in turn.
    bool windowManagerCaughtUp()
    {
        const xcb_window_t probe = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = atom(m_connection, "_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(m_connection, false, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&message));
        sync();
        const xcb_atom_t extents = atom(m_connection, "_NET_FRAME_EXTENTS");
        const bool answered = test::waitUntil([&] {
            auto *reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, false, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            const bool set = reply && reply->type != XCB_NONE;
            std::free(reply);
            return set;
        });
        xcb_destroy_window(m_connection, probe);
        sync();
        return answered;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

} // namespace

// A grab over another program's window takes an ordinary window of ours
// behind it off the screen and puts it back: the program was not opened by
// the user meanwhile, so it keeps its policy and does not bring itself to
// the front over the other program.
TEST(AppDelegateUnderWindowManager, aWindowTakenAwayForAGrabComesBackWithoutTakingTheFront)
{
    test::WindowManager wm;
    if (!test::WindowManager::isInstalled() || !wm.start())
        GTEST_SKIP() << "no window manager";
    UpdateService updates {std::make_unique<FakeUpdater>()};
    AppDelegate delegate(updates, {});
    delegate.setupWindowObservers();

    QWidget welcome;
    welcome.setGeometry(100, 100, 400, 300);
    welcome.show();
    ASSERT_TRUE(test::windowActive(&welcome));
    ASSERT_TRUE(test::waitUntil([&] { return delegate.activationPolicy() == Policy::regular; }));
    QSignalSpy changes(&delegate, &AppDelegate::activationPolicyChanged);

    OtherProgramWindow other(QRect(200, 150, 400, 300));
    other.activate();
    ASSERT_TRUE(test::waitUntil([&] { return other.activeWindow() == other.id() && !welcome.isActiveWindow(); }));

    {
        X11OwnWindowsHider hider(welcome.frameGeometry().united(QRect(200, 150, 400, 300)));
        ASSERT_EQ(hider.hiddenCount(), 1);
        ASSERT_TRUE(test::waitUntil([&] { return !welcome.isVisible(); }));
        // What the window observers do once the window has gone, as a grab
        // lasts longer than they wait.
        delegate.updateActivationPolicy();
        EXPECT_EQ(delegate.activationPolicy(), Policy::regular);
    }
    ASSERT_TRUE(test::waitUntil([&] { return welcome.isVisible() && welcome.windowHandle()->isExposed(); }));
    delegate.updateActivationPolicy();
    ASSERT_TRUE(test::catchUpWithServer());
    ASSERT_TRUE(other.windowManagerCaughtUp());

    EXPECT_EQ(delegate.activationPolicy(), Policy::regular);
    EXPECT_EQ(changes.count(), 0);
}
