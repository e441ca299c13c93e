/*
 * Drives the X server's keyboard and pointer through XTEST on a connection of its own, turning
 * keysyms into keycodes and following events with a round trip and a short settle. state() reads
 * the pointer position, held buttons and the Caps and Num Lock modifiers. restore() releases every
 * key and button held now, taps the locks back to a given state and returns the pointer there, so
 * a test can start from where an earlier one began. grabKey and ungrabKey claim a key combination
 * on the root window.
 */
#include "support/SyntheticInput.h"

#include "support/TestSupport.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace framelark::test {

SyntheticInput::SyntheticInput()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // On a failed connection m_connection stays null.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The screen number comes from the display name, e.g. ":0.1" gives 1, and the iterator steps
    // that many times.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
}

SyntheticInput::~SyntheticInput()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Builds a fresh symbol table on each call and takes the first keycode bound to the keysym; it
// returns 0 when none is bound.
quint8 SyntheticInput::keycode(quint32 keysym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const quint8 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

namespace {

// Queues one event; the next round trip carries it to the server.
void send(xcb_connection_t *connection, quint8 type, quint8 detail)
{
    // Keys and buttons need no position, so the root is NONE and the coordinates are zero.
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

} // namespace

void SyntheticInput::fake(quint8 type, quint8 detail)
{
    send(m_connection, type, detail);
    sync(5);
}

void SyntheticInput::keyDown(quint32 keysym)
{
    fake(XCB_KEY_PRESS, keycode(keysym));
}

void SyntheticInput::keyUp(quint32 keysym)
{
    fake(XCB_KEY_RELEASE, keycode(keysym));
}

void SyntheticInput::chord(const QList<quint32> &keysyms)
{
    // The presses and releases reach the server together. Were this thread
    // to run its event loop between them, a test slow to come back from it
    // (a sanitized build on a busy machine) would leave the key down past
    // the server's repeat delay, and the server would repeat it as a key
    // held: one Tab would move the focus several steps.
    QList<quint8> codes;
    for (quint32 keysym : keysyms)
        codes << keycode(keysym);
    for (quint8 code : codes)
        send(m_connection, XCB_KEY_PRESS, code);
    // Releases in reverse order, so modifiers pressed first stay down until the last key is up,
    // e.g. Ctrl, Shift, T is released as T, Shift, Ctrl.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        send(m_connection, XCB_KEY_RELEASE, *it);
    sync();
}

void SyntheticInput::moveTo(QPoint position)
{
    // Passing the root makes this an absolute move in root coordinates.
    xcb_test_fake_input(
        m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(position.x()), qint16(position.y()), 0);
    sync(5);
}

void SyntheticInput::buttonDown(int button)
{
    fake(XCB_BUTTON_PRESS, quint8(button));
}

void SyntheticInput::buttonUp(int button)
{
    fake(XCB_BUTTON_RELEASE, quint8(button));
}

void SyntheticInput::drag(QPoint from, QPoint to, int steps)
{
    moveTo(from);
    sync(30);
    buttonDown();
    sync(30);
    // steps must be above zero. Division by a QPoint rounds, so from (0,0) to (100,0) in 3 steps
    // gives x = 33, 67, 100, and the last step lands exactly on `to`. The pauses keep the press
    // and the moves apart as separate events.
    for (int i = 1; i <= steps; ++i) {
        moveTo(from + (to - from) * i / steps);
        sync(15);
    }
    sync(30);
    buttonUp();
    sync(30);
}

bool SyntheticInput::grabKey(quint32 keysym, quint16 modifiers)
{
    // The request is checked, so a combination another client has already grabbed gives an error
    // and a false result.
    auto cookie = xcb_grab_key_checked(
        m_connection, 0, m_root, modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}

void SyntheticInput::ungrabKey(quint32 keysym, quint16 modifiers)
{
    xcb_ungrab_key(m_connection, keycode(keysym), m_root, modifiers);
    // A round trip with no settle.
    sync(0);
}

namespace {
// In the core protocol Caps Lock is the Lock modifier.
constexpr quint16 capsLockMask = XCB_MOD_MASK_LOCK;
// Num Lock's modifier on the test servers' keyboard map.
constexpr quint16 numLockMask = XCB_MOD_MASK_2;
constexpr quint16 buttonMasks[] = {
    XCB_KEY_BUT_MASK_BUTTON_1,
    XCB_KEY_BUT_MASK_BUTTON_2,
    XCB_KEY_BUT_MASK_BUTTON_3,
    XCB_KEY_BUT_MASK_BUTTON_4,
    XCB_KEY_BUT_MASK_BUTTON_5,
};
} // namespace

SyntheticInput::State SyntheticInput::state()
{
    State result;
    if (auto *pointer = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr)) {
        result.pointer = QPoint(pointer->root_x, pointer->root_y);
        // Only the Caps Lock and Num Lock bits are kept from the modifier mask.
        result.locks = pointer->mask & (capsLockMask | numLockMask);
        for (int button = 1; button <= 5; ++button)
            if (pointer->mask & buttonMasks[button - 1])
                result.buttonsHeld.append(button);
        std::free(pointer);
    }
    return result;
}

bool SyntheticInput::restore(const State &start)
{
    bool changed = false;
    if (auto *keymap = xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr)) {
        // The keymap has one bit per keycode, e.g. code 38 is byte 4, bit 6. X keycodes start at
        // 8.
        for (int code = 8; code < 256; ++code)
            if (keymap->keys[code / 8] & (1 << (code % 8))) {
                fake(XCB_KEY_RELEASE, quint8(code));
                changed = true;
            }
        std::free(keymap);
    }
    const State now = state();
    for (int button : now.buttonsHeld) {
        buttonUp(button);
        changed = true;
    }
    // XOR picks the locks whose state differs from `start`, and one tap toggles each back.
    if ((now.locks ^ start.locks) & capsLockMask) {
        tap(capsLock);
        changed = true;
    }
    if ((now.locks ^ start.locks) & numLockMask) {
        tap(numLock);
        changed = true;
    }
    // Only a pointer move counts in the result; released keys and buttons do not.
    const bool moved = now.pointer != start.pointer;
    if (moved)
        moveTo(start.pointer);
    // The windows under the pointer hear of it before the test begins.
    if (changed || moved)
        sync();
    return moved;
}

void SyntheticInput::sync(int settleMs)
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // The condition turns true once settleMs has passed; the extra second is the limit given to
    // waitUntil.
    QDeadlineTimer deadline(settleMs);
    waitUntil([&] { return deadline.hasExpired(); }, settleMs + 1000);
}

} // namespace framelark::test
