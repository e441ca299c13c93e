#include "support/WindowManager.h"

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace framelark::test {

namespace {

// The window's parent: the root until a window manager reparents it into a
// frame.
xcb_window_t parentOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
    std::free(tree);
    return parent;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

} // namespace

WindowManager::WindowManager(QString program)
    : m_program(std::move(program))
{ }

WindowManager::~WindowManager()
{
    stop();
}

bool WindowManager::isInstalled(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool WindowManager::start(int timeoutMs)
{
    // Without a session manager to talk to, and without the compositor one of
    // them starts by itself.
    const QStringList arguments = m_program == QLatin1String("xfwm4")
        ? QStringList {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")}
        : QStringList {QStringLiteral("--sm-disable")};
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted())
        return false;

    // Announcing itself is not being ready: a window mapped too early is
    // never framed. A probe window is mapped again until one is.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 40, 40, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // The probe must not take the focus: a focus given to it would make the
    // window manager refuse it to the test's own windows afterwards (their
    // user time is older).
    const quint32 userTime = 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, atom(connection, "_NET_WM_USER_TIME"),
        XCB_ATOM_CARDINAL, 32, 1, &userTime);
    const quint32 hints[9] = {1 /* input given */, 0 /* input: none */};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    const QDeadlineTimer deadline(timeoutMs);
    bool framed = false;
    while (!framed && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        xcb_map_window(connection, probe);
        xcb_flush(connection);
        framed = waitUntil([&] { return parentOf(connection, probe) != screen->root; }, 1000);
        if (!framed) {
            xcb_unmap_window(connection, probe);
            xcb_flush(connection);
        }
    }
    // The probe is withdrawn, and its id kept, until the window manager has
    // let go of it: a client that connects next may be handed the same id,
    // and the manager would take that client's window for the probe.
    bool released = !framed;
    if (framed) {
        xcb_unmap_window(connection, probe);
        xcb_unmap_notify_event_t withdrawn {};
        withdrawn.response_type = XCB_UNMAP_NOTIFY;
        withdrawn.event = screen->root;
        withdrawn.window = probe;
        xcb_send_event(connection, 0, screen->root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&withdrawn));
        xcb_flush(connection);
        released = waitUntil([&] { return parentOf(connection, probe) == screen->root; });
    }
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    xcb_disconnect(connection);
    return framed && released;
}

void WindowManager::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace framelark::test
