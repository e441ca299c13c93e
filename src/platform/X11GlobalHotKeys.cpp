#include "platform/X11GlobalHotKeys.h"

#include "platform/PlatformLogging.h"
#include "platform/QtX11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace framelark {

namespace {

constexpr xcb_keysym_t keysymNumLock = 0xff7f;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymSuperR = 0xffec;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr quint8 errorBadAccess = 10;
// The keyboard extension's notifications of a new keyboard description and of
// a changed keymap, as Qt's connection selects them.
constexpr quint8 xkbNewKeyboardNotify = 0;
constexpr quint8 xkbMapNotify = 1;

// Qt's key codes for printable Latin-1 keys are the keysyms of their
// unshifted symbols, except that letters are upper case in Qt; Escape,
// Return and the keypad's Enter have keysyms of their own.
xcb_keysym_t keysymFor(Qt::Key key)
{
    if (key == Qt::Key_Escape)
        return 0xff1b;
    if (key == Qt::Key_Return)
        return 0xff0d;
    if (key == Qt::Key_Enter)
        return 0xff8d;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key - Qt::Key_A + 'a');
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return xcb_keysym_t(key);
    return 0;
}

// "Ctrl+Super+5", as the README names the combinations.
QString describe(const HotKey &hotKey)
{
    QString text;
    const std::pair<Qt::KeyboardModifier, const char *> names[] = {{Qt::ControlModifier, "Ctrl+"},
        {Qt::AltModifier, "Alt+"}, {Qt::ShiftModifier, "Shift+"}, {Qt::MetaModifier, "Super+"}};
    for (const auto &[modifier, name] : names)
        if (hotKey.modifiers.testFlag(modifier))
            text += QLatin1String(name);
    return text + QKeySequence(hotKey.key).toString(QKeySequence::PortableText);
}

} // namespace

X11GlobalHotKeys::X11GlobalHotKeys()
{
    m_connection = qtX11Connection();
    if (!m_connection) {
        qCDebug(lcPlatform) << "No X11 connection: global hot keys are unavailable";
        return;
    }
    m_symbols = xcb_key_symbols_alloc(m_connection);
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it))
        m_roots.append(it.data->root);
    readModifierMapping();
    // Qt's connection uses the keyboard extension, and the server then tells
    // it of a new layout (setxkbmap, a desktop's layout switcher) through
    // that extension's events, no longer through the core MappingNotify.
    constexpr char xkbName[] = "XKEYBOARD";
    if (auto *xkb = xcb_query_extension_reply(
            m_connection, xcb_query_extension(m_connection, sizeof(xkbName) - 1, xkbName), nullptr)) {
        if (xkb->present)
            m_xkbFirstEvent = xkb->first_event;
        std::free(xkb);
    }
    m_retry.setInterval(retryIntervalMs);
    QObject::connect(&m_retry, &QTimer::timeout, &m_context, [this] { retryHeldElsewhere(); });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    if (!m_connection)
        return;
    if (auto *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    ungrabAll();
    xcb_key_symbols_free(m_symbols);
}

void X11GlobalHotKeys::ungrabAll()
{
    const QList<Grab> all = m_grabs;
    ungrab(all, lockVariants());
}

void X11GlobalHotKeys::ungrab(const QList<Grab> &grabs, const QList<quint16> &locks)
{
    for (const auto &grab : grabs) {
        for (quint16 lock : locks)
            xcb_ungrab_key(m_connection, grab.keycode, grab.root, grab.modifiers | lock);
        m_grabs.removeOne(grab);
    }
    xcb_flush(m_connection);
}

void X11GlobalHotKeys::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void X11GlobalHotKeys::setRegrabHandler(RegrabHandler handler)
{
    m_regrabHandler = std::move(handler);
}

bool X11GlobalHotKeys::isHeld(quint32 id) const
{
    return std::any_of(m_grabs.cbegin(), m_grabs.cend(), [id](const Grab &grab) { return grab.id == id; });
}

QList<quint32> X11GlobalHotKeys::heldIds() const
{
    QList<quint32> held;
    for (const auto &registration : m_registrations)
        if (isHeld(registration.id))
            held.append(registration.id);
    return held;
}

void X11GlobalHotKeys::scheduleRegrab()
{
    // A new layout comes as a burst of notifications: take the keys once,
    // after the burst (and after Qt has read the new map).
    if (m_regrabPending)
        return;
    m_regrabPending = true;
    QMetaObject::invokeMethod(&m_context, [this] { regrab(); }, Qt::QueuedConnection);
}

void X11GlobalHotKeys::regrab()
{
    m_regrabPending = false;
    // The grabs name key codes and modifier bits of the old map: the same
    // combination may now be another key, or Super another modifier. The
    // key symbols are read anew from the server's new map.
    const QList<quint16> oldLocks = lockVariants();
    xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    readModifierMapping();
    const bool locksMoved = lockVariants() != oldLocks;
    for (const auto &registration : std::as_const(m_registrations)) {
        // A switch between keyboards (a second one, synthetic input) is
        // told the same way, mostly with the same map: a combination whose
        // grabs stay the same stays held. Given back and taken again, a
        // press in between went to the focused window instead.
        QList<Grab> held;
        for (const auto &grab : std::as_const(m_grabs))
            if (grab.id == registration.id)
                held.append(grab);
        if (!held.isEmpty() && !locksMoved && held == wantedGrabs(registration.id, registration.hotKey))
            continue;
        ungrab(held, oldLocks);
        if (grab(registration.id, registration.hotKey) == GrabResult::heldElsewhere)
            qCWarning(
                lcPlatform, "Hot key %s is held by another program", qUtf8Printable(describe(registration.hotKey)));
    }
    const QList<quint32> held = heldIds();
    qCDebug(lcPlatform) << "Keyboard mapping changed; hot keys held again:" << held;
    retryWhileMissing();
    if (m_regrabHandler)
        m_regrabHandler(held);
}

void X11GlobalHotKeys::retryWhileMissing()
{
    if (heldIds().size() < m_registrations.size())
        m_retry.start();
    else
        m_retry.stop();
}

void X11GlobalHotKeys::retryHeldElsewhere()
{
    // Nothing tells a program that another one gave a combination up (it
    // quit, or its user unbound it): asking again is the only way to know.
    bool taken = false;
    for (const auto &registration : std::as_const(m_registrations))
        if (!isHeld(registration.id) && grab(registration.id, registration.hotKey) == GrabResult::held)
            taken = true;
    retryWhileMissing();
    if (!taken)
        return;
    const QList<quint32> held = heldIds();
    qCDebug(lcPlatform) << "Hot keys another program let go are taken; held:" << held;
    if (m_regrabHandler)
        m_regrabHandler(held);
}

void X11GlobalHotKeys::readModifierMapping()
{
    // Where the keyboard map puts Num Lock, Super and Alt; the usual places
    // when the map does not say.
    m_numLockMask = XCB_MOD_MASK_2;
    m_superMask = XCB_MOD_MASK_4;
    m_altMask = XCB_MOD_MASK_1;
    auto *reply = xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    auto maskOf = [&](std::initializer_list<xcb_keysym_t> keysyms) -> quint16 {
        for (xcb_keysym_t keysym : keysyms) {
            xcb_keycode_t *keycodes = xcb_key_symbols_get_keycode(m_symbols, keysym);
            if (!keycodes)
                continue;
            quint16 mask = 0;
            for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
                for (int i = 0; i < perModifier && !mask; ++i) {
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    for (const xcb_keycode_t *k = keycodes; code && *k != XCB_NO_SYMBOL; ++k)
                        if (*k == code)
                            mask = quint16(1 << modifier);
                }
            }
            std::free(keycodes);
            if (mask)
                return mask;
        }
        return 0;
    };
    if (quint16 mask = maskOf({keysymNumLock}))
        m_numLockMask = mask;
    if (quint16 mask = maskOf({keysymSuperL, keysymSuperR}))
        m_superMask = mask;
    if (quint16 mask = maskOf({keysymAltL, keysymAltR}))
        m_altMask = mask;
    std::free(reply);
}

quint16 X11GlobalHotKeys::modifierMask(Qt::KeyboardModifiers modifiers) const
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= m_altMask;
    if (modifiers & Qt::MetaModifier)
        mask |= m_superMask;
    return mask;
}

QList<quint16> X11GlobalHotKeys::lockVariants() const
{
    // A grab matches the modifier state exactly, so Caps Lock and Num Lock
    // each need grabs of their own.
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

bool X11GlobalHotKeys::registerHotKey(quint32 id, const HotKey &hotKey)
{
    if (!m_connection)
        return false;
    m_registrations.append({id, hotKey});
    const GrabResult result = grab(id, hotKey);
    // Once per combination, whichever of its lock-key variants were refused.
    if (result == GrabResult::heldElsewhere)
        qCWarning(lcPlatform, "Hot key %s is held by another program", qUtf8Printable(describe(hotKey)));
    retryWhileMissing();
    return result == GrabResult::held;
}

QList<X11GlobalHotKeys::Grab> X11GlobalHotKeys::wantedGrabs(quint32 id, const HotKey &hotKey) const
{
    const xcb_keysym_t keysym = keysymFor(hotKey.key);
    xcb_keycode_t *keycodes = keysym ? xcb_key_symbols_get_keycode(m_symbols, keysym) : nullptr;
    if (!keycodes)
        return {};
    const quint16 modifiers = modifierMask(hotKey.modifiers);
    QList<Grab> wanted;
    for (quint32 root : std::as_const(m_roots))
        for (const xcb_keycode_t *k = keycodes; *k != XCB_NO_SYMBOL; ++k)
            wanted.append({root, *k, modifiers, id});
    std::free(keycodes);
    return wanted;
}

X11GlobalHotKeys::GrabResult X11GlobalHotKeys::grab(quint32 id, const HotKey &hotKey)
{
    const QList<Grab> wanted = wantedGrabs(id, hotKey);
    if (wanted.isEmpty()) {
        qCDebug(lcPlatform) << "No key for hot key" << hotKey.key;
        return GrabResult::impossible;
    }

    struct Attempt {
        Grab grab;
        quint16 lock = 0;
        xcb_void_cookie_t cookie;
    };
    QList<Attempt> attempts;
    for (const Grab &grab : wanted) {
        for (quint16 lock : lockVariants()) {
            attempts.append({grab, lock,
                xcb_grab_key_checked(m_connection, 0, grab.root, grab.modifiers | lock, grab.keycode,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }

    bool held = !attempts.isEmpty();
    bool heldElsewhere = false;
    QList<Attempt> taken;
    for (const auto &attempt : std::as_const(attempts)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, attempt.cookie)) {
            heldElsewhere = heldElsewhere || error->error_code == errorBadAccess;
            held = false;
            std::free(error);
        } else {
            taken.append(attempt);
        }
    }
    if (!held) {
        // A combination that works only with some lock states would be a
        // puzzle for the user: give back what was taken.
        for (const auto &attempt : std::as_const(taken))
            xcb_ungrab_key(
                m_connection, attempt.grab.keycode, attempt.grab.root, attempt.grab.modifiers | attempt.lock);
        xcb_flush(m_connection);
        return heldElsewhere ? GrabResult::heldElsewhere : GrabResult::impossible;
    }
    for (const auto &attempt : std::as_const(taken))
        if (attempt.lock == 0)
            m_grabs.append(attempt.grab);
    return GrabResult::held;
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_registrations.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        // xmodmap, and servers or clients without the keyboard extension.
        if (reinterpret_cast<xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER)
            scheduleRegrab();
        return false;
    }
    if (m_xkbFirstEvent && type == m_xkbFirstEvent) {
        // The extension's own kind of event is its second byte.
        const quint8 xkbType = event->pad0;
        if (xkbType == xkbNewKeyboardNotify || xkbType == xkbMapNotify)
            scheduleRegrab();
        return false;
    }
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    constexpr quint16 keyboardModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2
        | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
    const quint16 state = press->state & keyboardModifiers & ~quint16(XCB_MOD_MASK_LOCK | m_numLockMask);
    for (const auto &grab : std::as_const(m_grabs)) {
        if (grab.root == press->event && grab.keycode == press->detail && grab.modifiers == state) {
            // Answer the event first; the handler may run a whole capture.
            QMetaObject::invokeMethod(
                &m_context,
                [handler = m_handler, id = grab.id] {
                    if (handler)
                        handler(id);
                },
                Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace framelark
