#pragma once

#include "platform/Screens.h"

#include <QAbstractNativeEventFilter>
#include <QPointF>

#include <array>
#include <optional>

class QKeyEvent;

namespace framelark {

// Where the pointer was when a key went down or up, in global logical
// coordinates. Qt's key events carry no pointer position, and on a busy
// desktop the motion events queued before a key are merged into the ones
// after it, so the last motion a widget saw is not always where the pointer
// was at the key; the X server's key event says. Records the key events of
// Qt's own connection while it exists. Main thread only.
class X11KeyEventPointer : public QAbstractNativeEventFilter
{
public:
    explicit X11KeyEventPointer(const Screens &screens);
    ~X11KeyEventPointer() override;
    X11KeyEventPointer(const X11KeyEventPointer &) = delete;
    X11KeyEventPointer &operator=(const X11KeyEventPointer &) = delete;

    // The pointer at the X event behind `event`; none when it was not seen
    // (another platform, or a key event made by the program itself).
    std::optional<QPointF> pointerAt(const QKeyEvent &event) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Key {
        bool press = false;
        quint32 keycode = 0;
        quint64 time = 0;
        QPoint root; // root window pixels
    };

    const Screens &m_screens;
    // The latest key events: Qt reads several X events before it delivers
    // the first of them.
    std::array<Key, 8> m_keys {};
    size_t m_next = 0;
};

} // namespace framelark
