#pragma once

#include "capture/OverlaySelection.h"
#include "platform/DisplayCapture.h"
#include "platform/Screens.h"
#include "platform/Windows.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace framelark {

class OverlaySurfaces;
class WindowPickerOverlayView;

// Lets the user pick one window to capture: the primary screen is covered by
// a dimmed overlay that brings out the window under the pointer, a click
// picks it, Escape cancels.
class WindowPickerCoordinator : public QObject
{
    Q_OBJECT

public:
    // `overlays`: the slot shared with the other selection overlays.
    WindowPickerCoordinator(const Screens &screens, DisplayCapture &displayCapture, Windows &windows,
        OwnWindows &ownWindows, OverlaySession &overlays, OverlaySurfaces &surfaces, QObject *parent = nullptr);
    ~WindowPickerCoordinator() override;

    // The picked window, or none when the user cancels, when no window may be
    // picked, when the list cannot be had, when the overlay cannot take the
    // input, or when another selection overlay sharing its slot is already
    // open.
    QCoro::Task<std::optional<WindowInfo>> selectWindow();

    // The windows that may be picked, in the order given (topmost first): at
    // least 100 x 100, on screen, at the normal level.
    static QList<WindowInfo> pickableWindows(const QList<WindowInfo> &all);

    // Finishes once the overlay of the last pick is gone from the screen
    // within `within` (native pixels; none: wherever it was), or `bound`
    // after it started to go.
    QCoro::Task<void> overlayGone(std::chrono::milliseconds bound, std::optional<QRect> within);

    bool isPicking() const { return m_selection.isActive(); }
    // Shown and holding the pointer and the keyboard.
    bool isReady() const { return m_selection.isReady(); }
    // Ends an open pick with nothing.
    void cancel();

    // How long the overlay waits for another client to let go of the pointer
    // or the keyboard before it gives up.
    void setGrabPatience(std::chrono::milliseconds patience) { m_selection.setGrabPatience(patience); }

    // Where a pick that cannot begin (no window to pick, no list of them) is
    // told to the user.
    void setTellUser(std::function<void(const QString &summary, const QString &body)> tell)
    {
        m_tellUser = std::move(tell);
    }

    // The candidates of the latest pick.
    const QList<WindowInfo> &windows() const { return m_candidates; }
    WindowPickerOverlayView *overlayView() const;

private:
    void finish(std::optional<WindowInfo> window);

    const Screens &m_screens;
    DisplayCapture &m_displayCapture;
    Windows &m_windows;
    OverlaySurfaces &m_surfaces;
    QList<WindowInfo> m_candidates;
    QPointer<WindowPickerOverlayView> m_overlayView;
    OverlaySelection<WindowInfo> m_selection;
    std::function<void(const QString &, const QString &)> m_tellUser;
};

} // namespace framelark
