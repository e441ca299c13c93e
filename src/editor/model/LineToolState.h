#pragma once

#include "core/Geometry.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"

#include <optional>

namespace framelark {

// The line tool; lines use the shapes' stroke style.
struct LineToolState {
    ShapeStyleProperties style = ShapeStyleProperties::defaultStyle();
    std::optional<LineAnnotation> previewLine; // the line being drawn
    std::optional<Point> dragStartPoint;

    bool operator==(const LineToolState &) const = default;
};

} // namespace framelark
