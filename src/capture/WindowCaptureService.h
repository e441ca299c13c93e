#pragma once

#include "platform/Windows.h"

#include <QImage>
#include <QList>

#include <qcorotask.h>

namespace framelark {

// Lists the windows that can be picked and takes one picture of a window.
// Keeps no state between calls.
class WindowCaptureService
{
public:
    // The smallest window, in logical pixels each way, that can be picked.
    static constexpr int minimumSize = 100;

    explicit WindowCaptureService(Windows &windows);

    // The windows of `all` that can be picked: ordinary, on screen, at least
    // minimumSize each way; the order kept.
    static QList<WindowInfo> pickable(const QList<WindowInfo> &all);

    // Ordinary windows on screen of at least minimumSize each way, topmost
    // first; our own windows included. Throws the X server's failure
    // (PlatformError) as it comes.
    QCoro::Task<QList<WindowInfo>> availableWindows();

    // The window alone, with its frame, in native pixels: its point size is
    // the window's frame size. Throws CaptureError::windowNotFound when the
    // window is gone, and the X server's failure (PlatformError) as it comes.
    QCoro::Task<QImage> captureWindow(const WindowInfo &window);

private:
    Windows &m_windows;
};

} // namespace framelark
