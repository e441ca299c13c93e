/*
 * Acts as a system tray on X11 for tests. The constructor connects to the display and creates a
 * horizontal tray window eight icons wide on the root. It takes the _NET_SYSTEM_TRAY_S0 selection
 * and announces itself with a MANAGER client message. A 10 ms timer then drains events, and each
 * dock request reparents the named icon into the next 24-pixel slot and records it in m_docked. If
 * the connection has an error, the constructor returns before creating the window or starting the
 * timer.
 */
#include "app/TrayHost.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace framelark::test {

namespace {

// The opcode value that pump treats as a dock request.
constexpr quint32 requestDock = 0;
constexpr int iconSize = 24;

} // namespace

TrayHost::TrayHost()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // The connection is kept even on error, so the destructor still disconnects it.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_opcodeAtom = atom("_NET_SYSTEM_TRAY_OPCODE");
    const quint32 selection = atom("_NET_SYSTEM_TRAY_S0");

    const quint32 window = xcb_generate_id(m_connection);
    const quint32 values[]
        = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // The window is 8 × 24 = 192 pixels wide and one icon high.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 8 * iconSize, iconSize, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const quint32 horizontal = 0;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_SYSTEM_TRAY_ORIENTATION"),
        XCB_ATOM_CARDINAL, 32, 1, &horizontal);
    xcb_map_window(m_connection, window);
    // The window owns the selection before the announcement, so clients that react to it find the
    // tray already in place.
    xcb_set_selection_owner(m_connection, window, selection, XCB_CURRENT_TIME);

    // The MANAGER message carries the timestamp, the selection atom and the owning window. It is
    // sent to the root with StructureNotify so clients watching the root receive it.
    xcb_client_message_event_t manager {};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = m_root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
    xcb_flush(m_connection);
    m_window = window;

    connect(&m_timer, &QTimer::timeout, this, &TrayHost::pump);
    m_timer.start(10);
}

TrayHost::~TrayHost()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Interns the name in a blocking round trip and returns 0 when no reply arrives.
quint32 TrayHost::atom(const char *name)
{
    auto *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

void TrayHost::pump()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The mask clears the bit set on events delivered through SendEvent, so such client
        // messages match too.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (message->type == m_opcodeAtom && message->data.data32[1] == requestDock) {
                const quint32 icon = message->data.data32[2];
                // Each icon goes right of those already docked; the third icon lands at x = 2 × 24
                // = 48.
                const quint32 geometry[] = {quint32(m_docked.size() * iconSize), 0, iconSize, iconSize};
                xcb_reparent_window(m_connection, icon, m_window, qint16(geometry[0]), 0);
                xcb_configure_window(m_connection, icon,
                    XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                    geometry);
                xcb_map_window(m_connection, icon);
                xcb_flush(m_connection);
                // Appended after its slot is computed, so the count always covers the earlier
                // icons only.
                m_docked.append(icon);
            }
        }
        // Each polled event is allocated by xcb and must be freed, whether or not it was handled.
        std::free(event);
    }
}

} // namespace framelark::test
