#pragma once

#include "core/Geometry.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ShapeType.h"

#include <optional>

namespace framelark {

// The rectangle and ellipse tools.
struct ShapeToolState {
    ShapeType shapeType = ShapeType::rectangle;
    ShapeStyleProperties style = ShapeStyleProperties::defaultStyle();
    std::optional<ShapeAnnotation> previewShape; // the shape being drawn
    std::optional<Point> dragStartPoint;

    bool operator==(const ShapeToolState &) const = default;
};

} // namespace framelark
