#pragma once

#include "platform/PlatformIds.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <cmath>
#include <optional>

namespace framelark {

struct ScreenInfo {
    DisplayID id = 0;
    QString name; // QScreen::name(), the RandR output name
    QRect logicalGeometry; // global logical pixels, top-left origin
    QRect nativeGeometry; // device pixels on the X screen
    double devicePixelRatio = 1;
    bool isPrimary = false;

    // A point of the X screen's pixels on this screen, in global logical
    // coordinates: Qt keeps each screen's top-left and scales from there.
    QPointF logicalPoint(const QPointF &native) const
    {
        return QPointF(logicalGeometry.topLeft()) + (native - QPointF(nativeGeometry.topLeft())) / devicePixelRatio;
    }

    // A global logical area of this screen in the X screen's pixels, rounded
    // outward to whole pixels.
    QRect nativeArea(const QRectF &logical) const
    {
        const auto native = [this](const QPointF &point) {
            return QPointF(nativeGeometry.topLeft()) + (point - QPointF(logicalGeometry.topLeft())) * devicePixelRatio;
        };
        const QPointF topLeft = native(logical.topLeft());
        const QPointF bottomRight = native(logical.bottomRight());
        return QRect(QPoint(int(std::floor(topLeft.x())), int(std::floor(topLeft.y()))),
            QPoint(int(std::ceil(bottomRight.x())) - 1, int(std::ceil(bottomRight.y())) - 1));
    }

    bool operator==(const ScreenInfo &) const = default;
};

// Whether a global logical point lies on a screen's area. Its left and top
// edges belong to it, its right and bottom ones to whatever lies beyond, so a
// point on the seam between two screens is on exactly one.
bool coversPoint(const QRect &area, const QPointF &point);

// The screens of the desktop as they are now.
class Screens
{
public:
    virtual ~Screens() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    // The primary screen (the first one when none is marked primary).
    virtual std::optional<ScreenInfo> primary() const = 0;
    virtual std::optional<ScreenInfo> screen(DisplayID id) const = 0;

    // The screen whose area covers the global logical point, or the primary
    // one when none does (a point below a shorter screen).
    std::optional<ScreenInfo> screenAt(const QPointF &point) const;
};

} // namespace framelark
