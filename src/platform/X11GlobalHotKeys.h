#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QTimer>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace framelark {

// Global hot keys as passive key grabs on the root windows, on Qt's own xcb
// connection. Presses arrive through Qt's native event filter. A change of
// the keyboard mapping (another layout, a keyboard plugged in, a modifier
// moved) gives back the combinations the new map puts elsewhere and takes
// them again there; the others stay held. A
// combination another program holds is tried again now and then, so that
// it is taken once that program lets it go.
class X11GlobalHotKeys : public GlobalHotKeys, public QAbstractNativeEventFilter
{
public:
    // How often combinations held elsewhere are tried again.
    static constexpr int retryIntervalMs = 3000;

    // Without an X11 connection (offscreen platform) every registration fails.
    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;

    void setHandler(Handler handler) override;
    bool registerHotKey(quint32 id, const HotKey &hotKey) override;
    void setRegrabHandler(RegrabHandler handler) override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        quint32 root = 0;
        quint8 keycode = 0;
        quint16 modifiers = 0; // without the lock modifiers
        quint32 id = 0;

        bool operator==(const Grab &) const = default;
    };

    struct Registration {
        quint32 id = 0;
        HotKey hotKey;
    };

    enum class GrabResult { held, heldElsewhere, impossible };

    // Every key that bears the combination's key, on every root.
    QList<Grab> wantedGrabs(quint32 id, const HotKey &hotKey) const;
    GrabResult grab(quint32 id, const HotKey &hotKey);
    bool isHeld(quint32 id) const;
    QList<quint32> heldIds() const;
    void ungrabAll();
    // Gives `grabs` back, with each of `locks`.
    void ungrab(const QList<Grab> &grabs, const QList<quint16> &locks);
    void regrab();
    void scheduleRegrab();
    void retryHeldElsewhere();
    void retryWhileMissing();
    void readModifierMapping();
    quint16 modifierMask(Qt::KeyboardModifiers modifiers) const;
    QList<quint16> lockVariants() const;

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_symbols = nullptr;
    QList<quint32> m_roots;
    QList<Grab> m_grabs;
    QList<Registration> m_registrations;
    Handler m_handler;
    RegrabHandler m_regrabHandler;
    bool m_regrabPending = false;
    // The first event code of the keyboard extension (XKB), 0 without it.
    quint8 m_xkbFirstEvent = 0;
    QTimer m_retry;
    // Receives the queued presses, so none arrives after this object is gone.
    QObject m_context;
    quint16 m_numLockMask = 0;
    quint16 m_superMask = 0;
    quint16 m_altMask = 0;
};

} // namespace framelark
