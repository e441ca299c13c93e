#pragma once

#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// An ellipse inscribed in its rectangle, drawn with the ellipse tool.
struct EllipseGeometry {
    QUuid id = QUuid::createUuid();
    Rect rect;

    bool operator==(const EllipseGeometry &) const = default;

    // The rectangle as stored, not normalised.
    Rect boundingRect() const { return rect; }
};

} // namespace framelark
