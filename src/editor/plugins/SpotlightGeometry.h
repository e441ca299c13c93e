#pragma once

#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// A region left bright while everything around it is dimmed.
struct SpotlightGeometry {
    QUuid id = QUuid::createUuid();
    Rect rect;
    double dimmingOpacity = 0.7;
    double cornerRadius = 8;

    bool operator==(const SpotlightGeometry &) const = default;

    // The rectangle as stored, not normalised.
    Rect boundingRect() const { return rect; }
};

} // namespace framelark
