#pragma once

#include <Qt>
#include <QList>
#include <QtGlobal>

#include <functional>

namespace framelark {

// One key with its modifiers, held for the whole desktop. Qt::MetaModifier
// stands for the Super (logo) key.
struct HotKey {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const HotKey &) const = default;
};

// Key combinations that reach the program whichever window has the focus.
class GlobalHotKeys
{
public:
    using Handler = std::function<void(quint32 id)>;
    // The ids held now, in registration order.
    using RegrabHandler = std::function<void(const QList<quint32> &held)>;

    virtual ~GlobalHotKeys() = default;
    // Where presses go: called on the main thread, after the key event has
    // been answered, with the id given at registration.
    virtual void setHandler(Handler handler) = 0;
    // Holds the combination until this object goes away. False when it cannot
    // be held: another program holds it, the keyboard has no such key, or
    // there is no X server. Presses with Caps Lock or Num Lock on count.
    virtual bool registerHotKey(quint32 id, const HotKey &hotKey) = 0;
    // Called after a change of the keyboard mapping, once every combination
    // registered (held or not) was tried again on the new mapping, and when
    // a combination another program held was taken after it let it go.
    virtual void setRegrabHandler(RegrabHandler handler) = 0;
};

} // namespace framelark
