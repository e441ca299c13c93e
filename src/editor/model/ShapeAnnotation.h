#pragma once

#include "core/Geometry.h"
#include "core/With.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ShapeType.h"

#include <QUuid>

namespace framelark {

// A rectangle, or an ellipse inscribed in the rectangle, in image coordinates.
struct ShapeAnnotation {
    QUuid id = QUuid::createUuid();
    Rect rect;
    ShapeType shapeType = ShapeType::rectangle;
    ShapeStyleProperties style;

    bool operator==(const ShapeAnnotation &) const = default;

    ShapeAnnotation translated(double dx, double dy) const
    {
        return with(*this, &ShapeAnnotation::rect, rect.translated(dx, dy));
    }
};

} // namespace framelark
