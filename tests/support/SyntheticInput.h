#pragma once

#include <QList>
#include <QPoint>
#include <QtGlobal>

struct xcb_connection_t;

namespace framelark::test {

// Keyboard and pointer input made through XTest on a connection of its own,
// as if a person typed: the X server delivers it like real input, grabs
// included. Between steps the calling thread's event loop keeps running, so
// a program under test in the same process sees every step. A chord (a tap
// too) is one step: its presses and releases reach the server together, so
// however long the event loop takes afterwards, the server never holds one
// of its keys down long enough to repeat it.
class SyntheticInput
{
public:
    static constexpr quint32 controlL = 0xffe3;
    static constexpr quint32 shiftL = 0xffe1;
    static constexpr quint32 altL = 0xffe9;
    static constexpr quint32 superL = 0xffeb;
    static constexpr quint32 capsLock = 0xffe5;
    static constexpr quint32 numLock = 0xff7f;
    static constexpr quint32 escape = 0xff1b;
    static constexpr quint32 f9 = 0xffc6;
    static constexpr quint32 returnKey = 0xff0d;
    static constexpr quint32 keypadEnter = 0xff8d;
    static constexpr quint32 tab = 0xff09;
    static constexpr quint32 space = 0x20;
    static constexpr quint32 down = 0xff54;
    static constexpr quint32 right = 0xff53;

    SyntheticInput();
    ~SyntheticInput();
    SyntheticInput(const SyntheticInput &) = delete;
    SyntheticInput &operator=(const SyntheticInput &) = delete;

    bool isOpen() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    quint32 root() const { return m_root; }

    // Presses the keys in order and releases them in reverse order.
    void chord(const QList<quint32> &keysyms);
    void tap(quint32 keysym) { chord({keysym}); }
    void keyDown(quint32 keysym);
    void keyUp(quint32 keysym);

    // Positions are X screen pixels.
    void moveTo(QPoint position);
    void buttonDown(int button = 1);
    void buttonUp(int button = 1);
    // Press at `from`, move in steps, release at `to`.
    void drag(QPoint from, QPoint to, int steps = 8);

    // Holds a combination on the root window the way another program would;
    // `modifiers` is an X modifier mask. False when the server refuses.
    bool grabKey(quint32 keysym, quint16 modifiers);
    void ungrabKey(quint32 keysym, quint16 modifiers);

    // Waits until the server has handled every request, then lets the event
    // loop run for `settleMs`.
    void sync(int settleMs = 20);

    // What input leaves behind on the server beyond the events themselves:
    // where the pointer rests, the buttons held and which lock keys are on.
    struct State
    {
        QPoint pointer;
        QList<int> buttonsHeld;
        quint16 locks = 0;
    };
    State state();
    // Lets go of every key and button still held and puts the pointer and
    // the lock keys back as `start` had them. True if the pointer moved.
    bool restore(const State &start);

private:
    quint8 keycode(quint32 keysym);
    void fake(quint8 type, quint8 detail);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace framelark::test
