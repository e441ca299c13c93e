#pragma once

#include "platform/PlatformIds.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

namespace framelark {

struct ScreenInfo {
    DisplayID id = 0;
    QString name; // QScreen::name(), the RandR output name
    QRect logicalGeometry; // global logical pixels, top-left origin
    QRect nativeGeometry; // device pixels on the X screen
    double devicePixelRatio = 1;
    bool isPrimary = false;

    bool operator==(const ScreenInfo &) const = default;
};

// The screens of the desktop as they are now.
class Screens
{
public:
    virtual ~Screens() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    // The primary screen (the first one when none is marked primary).
    virtual std::optional<ScreenInfo> primary() const = 0;
    // The screen containing the global logical point, or the primary one when
    // none does.
    virtual std::optional<ScreenInfo> screenAt(const QPointF &point) const = 0;
    virtual std::optional<ScreenInfo> screen(DisplayID id) const = 0;
};

} // namespace framelark
