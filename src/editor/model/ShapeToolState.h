#pragma once

#include "core/Geometry.h"
#include "editor/model/ShapeAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ShapeType.h"
#include "editor/model/ToolType.h"

#include <array>
#include <optional>

namespace framelark {

// The rectangle and ellipse tools.
struct ShapeToolState {
    ShapeType shapeType = ShapeType::rectangle;
    ShapeStyleProperties style = ShapeStyleProperties::defaultStyle();
    std::optional<ShapeAnnotation> previewShape; // the shape being drawn
    std::optional<Point> dragStartPoint;

    bool operator==(const ShapeToolState &) const = default;

    static constexpr std::array tools {ToolType::rectangle, ToolType::ellipse};
    ToolType toolType() const { return shapeType == ShapeType::rectangle ? ToolType::rectangle : ToolType::ellipse; }
    // The state turned to the shape of `tool`, one of `tools`.
    ShapeToolState chosenAs(ToolType tool) const
    {
        ShapeToolState chosen = *this;
        chosen.shapeType = tool == ToolType::rectangle ? ShapeType::rectangle : ShapeType::ellipse;
        return chosen;
    }
    // The same tool with the gesture's preview and press point gone.
    ShapeToolState withGestureEnded() const
    {
        ShapeToolState next = *this;
        next.previewShape.reset();
        next.dragStartPoint.reset();
        return next;
    }
};

} // namespace framelark
