#pragma once

#include "platform/ScrollInput.h"

#include <QObject>
#include <QRect>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace framelark {

// Counts the wheel clicks over an area of the screen and the keys that
// scroll while they go to a window over that area, from the X server's raw input: what any
// program receives, without taking it from that program. On a server
// without the input extension nothing is watched and every count says so.
// Started, read and stopped on one thread, which reads the events as they
// come: a scrolling capture's own, where the round trips to the server that
// each wheel click or key asks for hold up no window.
class X11ScrollInput : public QObject, public ScrollInputWatch
{
    Q_OBJECT
public:
    explicit X11ScrollInput(QObject *parent = nullptr);
    ~X11ScrollInput() override;

    bool start(QRect area) override;
    void stop() override;
    // Reads what the server has sent so far first.
    ScrollInput take() override;
    bool isWatching() const;

private:
    void readEvents();
    // Whether the pointer is over the area now.
    bool pointerOver(_XDisplay *display) const;
    // Whether keys typed now go to a window over the area: the focus
    // window, or the window under the pointer where the focus follows it.
    bool keysGoToArea(_XDisplay *display) const;

    struct Connection;
    std::unique_ptr<Connection> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    QRect m_area;
    ScrollInput m_counted;
    // The pointer's buttons held down (a bit for each), but for the wheel's.
    unsigned m_heldButtons = 0;
};

} // namespace framelark
