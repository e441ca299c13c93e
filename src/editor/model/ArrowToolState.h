#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/ArrowVariant.h"

#include <optional>

namespace framelark {

// The arrow tool: what the next arrow looks like and the gesture under way.
struct ArrowToolState {
    ArrowVariant variant = ArrowVariant::standard;
    ArrowStyleProperties style = ArrowStyleProperties::defaultStyle();
    std::optional<ArrowAnnotation> previewArrow; // the arrow being drawn
    std::optional<Point> dragStartPoint;
    std::optional<ArrowAnnotation> originalState; // the arrow when a move or handle drag began

    bool operator==(const ArrowToolState &) const = default;
};

} // namespace framelark
