/*
 * Acts as the desktop's clipboard manager over its own X connection, which a timer polls rather
 * than Qt's event loop. A SAVE_TARGETS request starts a save: pump records the requestor and asks
 * the clipboard's owner for TARGETS. readProperty turns that reply into a queue of data types, and
 * fetchNext converts them one at a time into one property on the manager's window. Each answer
 * arrives as a SelectionNotify, or for incremental transfers as a run of PropertyNotify events,
 * and is stored by type name. When the queue empties, finishSave answers the requestor;
 * m_requestor holds the one save in progress.
 */
#include "support/ClipboardManager.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace framelark::test {

ClipboardManager::ClipboardManager()
{
    // If the connection fails the constructor stops here: m_window stays 0, so isRunning reports
    // false and the timer never starts.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const quint32 window = xcb_generate_id(m_connection);
    // Property-change events on this window are what show each piece of an incremental transfer
    // arriving.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    m_property = atom("FRAMELARK_TEST_SAVED");
    m_incr = atom("INCR");
    xcb_set_selection_owner(m_connection, window, atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_window = window;
    connect(&m_timer, &QTimer::timeout, this, &ClipboardManager::pump);
    // Qt's event loop does not watch this X connection, so its events are polled every 2 ms.
    m_timer.start(2);
}

ClipboardManager::~ClipboardManager()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 ClipboardManager::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
    const quint32 result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

QByteArray ClipboardManager::atomName(quint32 atom)
{
    xcb_get_atom_name_reply_t *reply
        = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

void ClipboardManager::pump()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client, as the owner's replies are, so it is
        // masked off to get the type.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            // A save starts only for SAVE_TARGETS with none in progress; anything else, including
            // a second save while one runs or is left waiting, is refused with property None.
            if (request->target == atom("SAVE_TARGETS") && m_requestor == 0) {
                m_requestor = request->requestor;
                m_requestProperty = request->property;
                m_requestTime = request->time;
                m_offered.clear();
                m_saved.clear();
                m_saveDone = false;
                m_saveAsked = true;
                m_fetching = atom("TARGETS");
                xcb_convert_selection(
                    m_connection, m_window, atom("CLIPBOARD"), m_fetching, m_property, XCB_CURRENT_TIME);
            } else {
                xcb_selection_notify_event_t refusal {};
                refusal.response_type = XCB_SELECTION_NOTIFY;
                refusal.requestor = request->requestor;
                refusal.selection = request->selection;
                refusal.target = request->target;
                refusal.property = XCB_NONE;
                refusal.time = request->time;
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                    reinterpret_cast<const char *>(&refusal));
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window || m_requestor == 0)
                break;
            // Property None means the owner refused: without a TARGETS list nothing can be
            // fetched, so the save is answered at once; a refused data type is just skipped.
            if (notify->property == XCB_NONE) {
                if (m_fetching == atom("TARGETS"))
                    finishSave();
                else
                    fetchNext();
                break;
            }
            readProperty();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (m_incremental && change->window == m_window && change->atom == m_property
                && change->state == XCB_PROPERTY_NEW_VALUE)
                readProperty();
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    xcb_flush(m_connection);
}

void ClipboardManager::readProperty()
{
    // The 1 deletes the property after reading, which tells an incremental sender to write its
    // next piece; the length is the largest that can be asked for.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr);
    if (!reply) {
        fetchNext();
        return;
    }
    const QByteArray data(
        static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    const quint32 type = reply->type;
    std::free(reply);

    if (!m_incremental && type == m_incr) {
        // Deleting the property (done by the read) asks for the first piece.
        m_incremental = true;
        m_buffer.clear();
        return;
    }
    // Pieces accumulate until an empty one, which ends the transfer and stores the whole buffer
    // under the type's name.
    if (m_incremental) {
        if (!data.isEmpty()) {
            m_buffer += data;
            return;
        }
        m_incremental = false;
        m_saved.insert(atomName(m_fetching), m_buffer);
        fetchNext();
        return;
    }
    // The reply is an array of 32-bit atoms, so 12 bytes give three. Every atom is recorded as
    // offered, but protocol targets, which carry no data, stay out of the fetch queue.
    if (m_fetching == atom("TARGETS")) {
        const auto *atoms = reinterpret_cast<const quint32 *>(data.constData());
        const QList<QByteArray> protocol
            = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"};
        m_pending.clear();
        for (qsizetype i = 0; i < data.size() / qsizetype(sizeof(quint32)); ++i) {
            const QByteArray name = atomName(atoms[i]);
            m_offered.append(name);
            if (!protocol.contains(name))
                m_pending.append(atoms[i]);
        }
        fetchNext();
        return;
    }
    m_saved.insert(atomName(m_fetching), data);
    fetchNext();
}

void ClipboardManager::fetchNext()
{
    if (m_pending.isEmpty()) {
        finishSave();
        return;
    }
    // Every conversion writes into the same property, so types must be fetched strictly one after
    // another.
    m_fetching = m_pending.takeFirst();
    xcb_convert_selection(m_connection, m_window, atom("CLIPBOARD"), m_fetching, m_property, XCB_CURRENT_TIME);
}

void ClipboardManager::finishSave()
{
    // Here everything is fetched but no answer is sent; m_requestor stays set, so later save
    // requests are refused and isSaveDone stays false.
    if (m_keepWaiting)
        return;
    xcb_selection_notify_event_t done {};
    done.response_type = XCB_SELECTION_NOTIFY;
    done.requestor = m_requestor;
    done.selection = atom("CLIPBOARD_MANAGER");
    done.target = atom("SAVE_TARGETS");
    done.property = m_requestProperty;
    done.time = m_requestTime;
    xcb_send_event(m_connection, 0, m_requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&done));
    xcb_flush(m_connection);
    // Clearing the requestor lets the next SAVE_TARGETS start a new save.
    m_requestor = 0;
    m_saveDone = true;
}

} // namespace framelark::test
