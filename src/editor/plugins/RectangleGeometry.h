#pragma once

#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// A rectangle drawn with the rectangle tool.
struct RectangleGeometry {
    QUuid id = QUuid::createUuid();
    Rect rect;

    bool operator==(const RectangleGeometry &) const = default;

    // The rectangle as stored, not normalised.
    Rect boundingRect() const { return rect; }
};

} // namespace framelark
