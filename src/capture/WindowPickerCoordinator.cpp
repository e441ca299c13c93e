/*
 * Runs one window pick at a time through OverlaySelection. It claims the shared slot, lists and
 * filters the windows, photographs the primary screen and shows a WindowPickerOverlayView. Every
 * way the pick ends goes through finish. After each await it checks that the coordinator still
 * exists and that the pick has not already ended.
 */
#include "capture/WindowPickerCoordinator.h"

#include "capture/WindowCaptureService.h"

#include "capture/CaptureLogging.h"
#include "capture/WindowPickerOverlayView.h"

#include <QCursor>
#include <QWindow>

namespace framelark {

WindowPickerCoordinator::WindowPickerCoordinator(const Screens &screens, DisplayCapture &displayCapture,
    Windows &windows, OwnWindows &ownWindows, OverlaySession &overlays, OverlaySurfaces &surfaces, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_displayCapture(displayCapture)
    , m_windows(windows)
    , m_surfaces(surfaces)
    , m_selection(ownWindows, overlays)
{ }

WindowPickerCoordinator::~WindowPickerCoordinator()
{
    // An open pick is closed with nothing before the members go.
    if (m_selection.isActive())
        finish(std::nullopt);
}

QList<WindowInfo> WindowPickerCoordinator::pickableWindows(const QList<WindowInfo> &all)
{
    return WindowCaptureService::pickable(all);
}

QCoro::Task<std::optional<WindowInfo>> WindowPickerCoordinator::selectWindow()
{
    if (!m_selection.begin(QStringLiteral("window picker"))) {
        qCWarning(lcWindowPicker).noquote()
            << "Window pick refused: the" << m_selection.slotHolder() << "is still open";
        co_return std::nullopt;
    }
    // The coordinator may be destroyed while a call below is suspended. The guard then turns null
    // and the coroutine returns without touching members.
    QPointer<WindowPickerCoordinator> self(this);

    QList<WindowInfo> all;
    try {
        all = co_await m_windows.listWindows();
    } catch (const std::exception &error) {
        if (!self)
            co_return std::nullopt;
        qCCritical(lcWindowPicker, "Failed to get windows: %s", error.what());
        if (m_tellUser)
            m_tellUser(tr("Window Capture Failed"), tr("The list of windows cannot be read: %1").arg(error.what()));
        finish(std::nullopt);
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    // A cancel() during the listing has already closed the selection, so its outcome is returned
    // instead of going on.
    if (m_selection.hasEnded())
        co_return m_selection.takeOutcome();
    m_candidates = pickableWindows(all);
    if (m_candidates.isEmpty()) {
        qCInfo(lcWindowPicker, "No windows available");
        if (m_tellUser)
            m_tellUser(tr("No Window to Capture"),
                tr("There is no window on the screen to pick. Ctrl+Super+6 captures the whole screen."));
        finish(std::nullopt);
        co_return std::nullopt;
    }

    const std::optional<ScreenInfo> screen = m_screens.primary();
    if (!screen) {
        qCWarning(lcWindowPicker) << "Window picker has no screen to show on";
        finish(std::nullopt);
        co_return std::nullopt;
    }
    std::optional<QImage> picture;
    try {
        picture = co_await m_displayCapture.captureDisplay(screen->id);
    } catch (const std::exception &error) {
        // A failed picture is not fatal: the overlay gets a null background.
        qCWarning(lcWindowPicker) << "Could not take the picture of screen" << screen->name << ":" << error.what();
    }
    if (!self)
        co_return std::nullopt;
    if (m_selection.hasEnded())
        co_return m_selection.takeOutcome();

    // The overlay hit-tests against every on-screen window, not only candidates. An unpickable
    // window on top therefore hides the one beneath it.
    QList<WindowInfo> stack;
    for (const WindowInfo &window : all) {
        if (window.isOnScreen)
            stack.append(window);
    }
    auto *view = new WindowPickerOverlayView(
        m_candidates, stack, screen->logicalGeometry, picture.value_or(QImage()),
        [self](const WindowInfo &window) {
            if (self)
                self->finish(window);
        },
        [self] {
            if (self)
                self->finish(std::nullopt);
        },
        m_surfaces);
    m_overlayView = view;
    view->present();
    // Brings out the window already under the pointer, in the overlay's own coordinates, without
    // waiting for a move.
    view->updateHoveredWindow(QCursor::pos() - QPointF(screen->logicalGeometry.topLeft()));

    QCoro::Task<std::optional<WindowInfo>> waiting
        = m_selection.holdInputAndWait(view, [this] { finish(std::nullopt); });
    co_return co_await std::move(waiting);
}

QCoro::Task<void> WindowPickerCoordinator::overlayGone(std::chrono::milliseconds bound, std::optional<QRect> within)
{
    QCoro::Task<void> going = m_selection.gone(bound, within);
    co_await going;
}

WindowPickerOverlayView *WindowPickerCoordinator::overlayView() const
{
    return m_overlayView;
}

void WindowPickerCoordinator::cancel()
{
    if (m_selection.isActive())
        finish(std::nullopt);
}

void WindowPickerCoordinator::finish(std::optional<WindowInfo> window)
{
    QList<QWindow *> windows;
    if (m_overlayView)
        windows.append(m_overlayView->windowHandle());
    // When close refuses, the view is left as it is and nothing is handed over.
    if (!m_selection.close(std::move(window), windows))
        return;
    if (m_overlayView) {
        m_overlayView->hide();
        // The view is deleted later rather than at once, since finish can run from inside the
        // view's own mouse and key handlers through its callbacks.
        m_overlayView->deleteLater();
    }
    m_overlayView = nullptr;
    // Handed over last, after the view is hidden, so the resumed selectWindow finds the overlay
    // already torn down.
    m_selection.handOver();
}

} // namespace framelark
