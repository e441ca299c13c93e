#include "platform/X11Compositor.h"

#include "platform/QtX11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace framelark {

namespace {

// The X screen number of the connection, from DISPLAY (":1.0" -> 0).
int screenNumber()
{
    const char *display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    const char *colon = std::strrchr(display, ':');
    const char *dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::atoi(dot + 1) : 0;
}

bool selectionOwned(xcb_connection_t *connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool present = owner->owner != XCB_NONE;
    std::free(owner);
    return present;
}

// The compositing manager's selection on Qt's connection, and what is known
// of its owner: forgotten when the server tells of a change, which comes
// through Qt's event loop like any event.
class CompositorWatch : public QAbstractNativeEventFilter
{
public:
    explicit CompositorWatch(xcb_connection_t *connection)
        : m_connection(connection)
    {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            return;
        m_selection = atom->atom;
        std::free(atom);
        const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            return;
        // Qt asked for the version on this connection already, as XFIXES
        // wants before its first request.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_xfixes_select_selection_input(connection, root, m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        m_selectionNotify = quint8(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool active()
    {
        if (m_selection == XCB_NONE)
            return false;
        if (!m_selectionNotify)
            return selectionOwned(m_connection, m_selection);
        if (!m_known)
            m_known = selectionOwned(m_connection, m_selection);
        return *m_known;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == m_selectionNotify
            && reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event)->selection == m_selection)
            m_known.reset();
        return false;
    }

private:
    xcb_connection_t *m_connection;
    xcb_atom_t m_selection = XCB_NONE;
    // 0 without XFIXES: nothing is kept then.
    quint8 m_selectionNotify = 0;
    std::optional<bool> m_known;
};

} // namespace

bool X11Compositor::isActive()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t *connection = qtX11Connection();
    if (!connection)
        return false;
    // Never destroyed: it watches for as long as the program runs.
    static auto *watch = new CompositorWatch(connection);
    return watch->active();
}

} // namespace framelark
