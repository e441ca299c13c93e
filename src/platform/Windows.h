#pragma once

#include "platform/PlatformIds.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <qcorotask.h>

#include <optional>

namespace framelark {

struct WindowInfo {
    WindowID id = 0;
    QString title;
    QString applicationName;
    QRect frame; // global logical pixels, top-left origin, with decorations
    bool isOnScreen = false;
    bool isNormalLevel = true; // not a dock, panel, desktop or override-redirect window
    bool operator==(const WindowInfo &) const = default;
};

// The desktop's top-level windows and their pictures.
class Windows
{
public:
    virtual ~Windows() = default;
    // Every top-level window, topmost first.
    virtual QCoro::Task<QList<WindowInfo>> listWindows() = 0;
    // The window's own content (even where covered), with its frame
    // decorations; none when the window is gone.
    virtual QCoro::Task<std::optional<QImage>> captureWindow(WindowID id) = 0;
};

} // namespace framelark
