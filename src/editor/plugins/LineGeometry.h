#pragma once

#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// A straight line drawn with the line tool.
struct LineGeometry {
    QUuid id = QUuid::createUuid();
    Point startPoint;
    Point endPoint;

    bool operator==(const LineGeometry &) const = default;

    // The box of the two ends, grown by 1 on every side, so that even a line
    // without extent has one.
    Rect boundingRect() const { return Rect::spanning(startPoint, endPoint).grown(1); }
};

} // namespace framelark
