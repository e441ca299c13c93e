#pragma once

#include "core/Geometry.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/ShapeStyleProperties.h"
#include "editor/model/ToolType.h"

#include <array>
#include <optional>

namespace framelark {

// The line tool; lines use the shapes' stroke style.
struct LineToolState {
    ShapeStyleProperties style = ShapeStyleProperties::defaultStyle();
    std::optional<LineAnnotation> previewLine; // the line being drawn
    std::optional<Point> dragStartPoint;

    bool operator==(const LineToolState &) const = default;

    static constexpr std::array tools {ToolType::line};
    // A line being drawn keeps its preview when the gesture ends: the
    // release that follows commits it.
    LineToolState withGestureEnded() const { return *this; }
    // A line being drawn goes when its gesture is called off.
    LineToolState withGestureCancelled() const
    {
        LineToolState next = *this;
        next.previewLine.reset();
        next.dragStartPoint.reset();
        return next;
    }
};

} // namespace framelark
