#include "capture/WindowCaptureService.h"

#include "capture/CaptureError.h"

namespace framelark {

WindowCaptureService::WindowCaptureService(Windows &windows)
    : m_windows(windows)
{ }

QCoro::Task<QList<WindowInfo>> WindowCaptureService::availableWindows()
{
    const QList<WindowInfo> all = co_await m_windows.listWindows();
    QList<WindowInfo> kept;
    for (const WindowInfo &w : all)
        if (w.frame.width() >= minimumSize && w.frame.height() >= minimumSize && w.isOnScreen && w.isNormalLevel)
            kept.append(w);
    co_return kept;
}

QCoro::Task<QImage> WindowCaptureService::captureWindow(const WindowInfo &window)
{
    std::optional<QImage> image = co_await m_windows.captureWindow(window.id);
    if (!image)
        throw CaptureError::windowNotFound();
    co_return *image;
}

} // namespace framelark
