#pragma once

#include "core/Geometry.h"
#include "editor/model/ShapeStyleProperties.h"

#include <QUuid>

namespace framelark {

// A straight line between two ends, in image coordinates. Lines share the
// shapes' stroke style.
struct LineAnnotation {
    QUuid id = QUuid::createUuid();
    Point startPoint;
    Point endPoint;
    ShapeStyleProperties style;

    bool operator==(const LineAnnotation &) const = default;

    LineAnnotation translated(double dx, double dy) const
    {
        LineAnnotation copy = *this;
        copy.startPoint = startPoint.translated(dx, dy);
        copy.endPoint = endPoint.translated(dx, dy);
        return copy;
    }
};

} // namespace framelark
