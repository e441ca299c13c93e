#pragma once

#include "platform/KeyEventPointer.h"
#include "platform/KeyEventPointers.h"
#include "platform/Screens.h"

#include <QAbstractNativeEventFilter>
#include <QPointF>

#include <array>
#include <memory>
#include <optional>

class QKeyEvent;

namespace framelark {

// Where the pointer was at a key, as the X server's key event says. Records
// the key events of Qt's own connection while it exists. Main thread only.
class X11KeyEventPointer : public KeyEventPointer, public QAbstractNativeEventFilter
{
public:
    explicit X11KeyEventPointer(const Screens &screens);
    ~X11KeyEventPointer() override;
    X11KeyEventPointer(const X11KeyEventPointer &) = delete;
    X11KeyEventPointer &operator=(const X11KeyEventPointer &) = delete;

    // The pointer at the X event behind `event`; none when it was not seen
    // (another platform, or a key event made by the program itself).
    std::optional<QPointF> pointerAt(const QKeyEvent &event) const override;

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

// Watches the keys on the X11 desktop.
class X11KeyEventPointers : public KeyEventPointers
{
public:
    std::unique_ptr<KeyEventPointer> watch(const Screens &screens) override
    {
        return std::make_unique<X11KeyEventPointer>(screens);
    }
};

} // namespace framelark
