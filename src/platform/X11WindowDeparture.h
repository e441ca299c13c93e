#pragma once

#include "platform/WindowDeparture.h"

#include <QList>
#include <QRect>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QWindow;

namespace framelark {

// Tells when windows of this program that are being taken off the screen are
// gone from what the screen shows, so that a grab after that cannot show
// them. The server's unmapping alone is not it: where the window beneath has
// no background for the server to paint (most toolkits' windows), the screen
// keeps our pixels until that window has drawn itself again, and a window
// manager's frame goes only once the manager has heard of the unmap. So the
// screen (DAMAGE on the root) is watched from just before the windows go: a
// window is gone once its top-level window (its frame, or itself) is unmapped
// and every pixel it showed has been drawn again since. Nothing of ours on
// screen: nothing to wait for. Under a compositor, another program redraws
// the screen on its own schedule (fades included) and nothing says when it
// is done, so the wait takes its whole upper bound there; likewise where the
// server has no DAMAGE. On Qt's own connection, so that the watch starts
// before Qt's unmapping requests. Main thread only.
class X11WindowDeparture : public WindowDeparture
{
public:
    // Call just before the windows are hidden; those not on screen are left
    // out.
    explicit X11WindowDeparture(const QList<QWindow *> &windows);
    ~X11WindowDeparture() override;
    X11WindowDeparture(const X11WindowDeparture &) = delete;
    X11WindowDeparture &operator=(const X11WindowDeparture &) = delete;

    bool isEmpty() const override;
    QCoro::Task<bool> gone(std::chrono::milliseconds bound, std::optional<QRect> within = std::nullopt) override;

private:
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace framelark
