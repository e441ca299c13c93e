/*
 * Narrows the list from Windows to the windows that can be picked. It turns a window grab that
 * gives no image into CaptureError::windowNotFound.
 */
#include "capture/WindowCaptureService.h"

#include "capture/CaptureError.h"

namespace framelark {

WindowCaptureService::WindowCaptureService(Windows &windows)
    : m_windows(windows)
{ }

QList<WindowInfo> WindowCaptureService::pickable(const QList<WindowInfo> &all)
{
    QList<WindowInfo> kept;
    // All four tests must hold: a 99 x 400 window is dropped even when it is on screen.
    for (const WindowInfo &w : all)
        if (w.frame.width() >= minimumSize && w.frame.height() >= minimumSize && w.isOnScreen && w.isNormalLevel)
            kept.append(w);
    return kept;
}

QCoro::Task<QList<WindowInfo>> WindowCaptureService::availableWindows()
{
    const QList<WindowInfo> all = co_await m_windows.listWindows();
    co_return pickable(all);
}

QCoro::Task<QImage> WindowCaptureService::captureWindow(const WindowInfo &window)
{
    std::optional<QImage> image = co_await m_windows.captureWindow(window.id);
    if (!image)
        throw CaptureError::windowNotFound();
    co_return *image;
}

} // namespace framelark
