#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace framelark {

class WindowDeparture;

// Takes this program's own windows out of the way of a screen grab: X11 can't
// leave windows out of a picture, so the visible top-level windows over the
// area are hidden and shown again when the hider goes; gone() says when the
// screen no longer shows them. A window with the property
// `keepInCapturesProperty` set to true stays.
class OwnWindowsHider
{
public:
    static constexpr const char *keepInCapturesProperty = "framelarkKeepInCaptures";

    // `area` in global logical coordinates.
    explicit OwnWindowsHider(const QRect &area);
    ~OwnWindowsHider();
    OwnWindowsHider(const OwnWindowsHider &) = delete;
    OwnWindowsHider &operator=(const OwnWindowsHider &) = delete;

    // Shows the hidden windows again, where they were, unless another hider
    // is still in force: then they come back with the last one. The
    // destructor does this too.
    void restore();
    int hiddenCount() const { return int(m_hidden.size()); }
    // Finishes once the screen shows nothing of the hidden windows within
    // `within` (native pixels), or `bound` after they were hidden; see
    // WindowDeparture.
    QCoro::Task<bool> gone(std::chrono::milliseconds bound, std::optional<QRect> within = std::nullopt);

    // The windows a hider of `area` (global logical coordinates) takes away:
    // ours that are shown over it.
    static QList<QWindow *> windowsOver(const QRect &area);

    // Marks a window to stay in pictures of the screen.
    static void keepInCaptures(QWindow *window);

    // A window taken off the screen and where it was.
    struct Hidden {
        QPointer<QWindow> window;
        QRect geometry;
    };

private:
    QList<Hidden> m_hidden;
    std::unique_ptr<WindowDeparture> m_departure;
    bool m_active = false;
};

} // namespace framelark
