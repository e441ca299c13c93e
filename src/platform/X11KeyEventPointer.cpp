/*
 * Records each X key press and release seen on Qt's connection into a small ring of recent
 * entries, and later finds the entry that matches a delivered QKeyEvent to say where the pointer
 * was. The filter only watches: it returns false, so Qt still handles every event.
 */
#include "platform/X11KeyEventPointer.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

namespace framelark {

X11KeyEventPointer::X11KeyEventPointer(const Screens &screens)
    : m_screens(screens)
{
    if (auto *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

X11KeyEventPointer::~X11KeyEventPointer()
{
    if (auto *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool X11KeyEventPointer::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client; masking it lets such events count too.
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events have the same layout.
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    m_keys[m_next] = {type == XCB_KEY_PRESS, key->detail, key->time, QPoint(key->root_x, key->root_y)};
    // The ring wraps, so the ninth event overwrites the oldest slot.
    m_next = (m_next + 1) % m_keys.size();
    return false;
}

std::optional<QPointF> X11KeyEventPointer::pointerAt(const QKeyEvent &event) const
{
    const bool press = event.type() == QEvent::KeyPress;
    // Walks from newest to oldest: i = 1 reads the slot before m_next, and i = 8 reads m_next
    // itself, the oldest.
    for (size_t i = 1; i <= m_keys.size(); ++i) {
        const Key &key = m_keys[(m_next + m_keys.size() - i) % m_keys.size()];
        // A time of 0 marks a slot that was never filled.
        if (key.time == 0 || key.press != press || key.keycode != event.nativeScanCode()
            || key.time != event.timestamp())
            continue;
        for (const ScreenInfo &screen : m_screens.screens())
            if (screen.nativeGeometry.contains(key.root))
                return screen.logicalPoint(key.root);
        // A point outside every screen is returned in root pixels, unconverted.
        return QPointF(key.root);
    }
    return std::nullopt;
}

} // namespace framelark
