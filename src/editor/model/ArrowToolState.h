#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/ArrowVariant.h"
#include "editor/model/ToolType.h"

#include <array>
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

    static constexpr std::array tools {ToolType::arrow};
    // The same tool with the gesture's preview, press point and original gone.
    ArrowToolState withGestureEnded() const
    {
        ArrowToolState next = *this;
        next.previewArrow.reset();
        next.dragStartPoint.reset();
        next.originalState.reset();
        return next;
    }
};

} // namespace framelark
