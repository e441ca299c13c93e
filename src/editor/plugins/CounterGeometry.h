/*
 * Places a counter badge by its centre and radius.
 */
#pragma once

#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// A round counter badge.
struct CounterGeometry {
    QUuid id = QUuid::createUuid();
    Point center;
    double radius = 0;

    bool operator==(const CounterGeometry &) const = default;

    // Radius 5 at (10, 10) gives the square (5, 5, 10, 10).
    Rect boundingRect() const { return {center.x - radius, center.y - radius, 2 * radius, 2 * radius}; }
};

} // namespace framelark
