#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowVariant.h"

#include <QUuid>

#include <numbers>
#include <optional>

namespace framelark {

// An arrow drawn with the arrow tool.
struct ArrowGeometry {
    QUuid id = QUuid::createUuid();
    Point startPoint;
    Point endPoint;
    double headSize = 20; // length of each stroke of a head
    double headAngle = std::numbers::pi / 6; // half the angle between a head's strokes, radians
    ArrowVariant variant = ArrowVariant::standard;
    std::optional<Point> controlPoint;
    std::optional<Point> controlPoint2;

    bool operator==(const ArrowGeometry &) const = default;

    // The box of the ends, the control points (as points, not the curve
    // through them) and the ends of the head strokes, at the tip and, for a
    // double-headed arrow, at the tail. Nothing is added for the stroke, but
    // the head strokes give even an arrow without length an extent.
    Rect boundingRect() const;
};

} // namespace framelark
