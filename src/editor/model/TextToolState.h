#pragma once

#include "core/Geometry.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextStyleProperties.h"
#include "editor/model/ToolType.h"

#include <array>
#include <optional>

namespace framelark {

// The text tool. When the pointer goes up only the style stays.
struct TextToolState {
    TextStyleProperties style = TextStyleProperties::defaultStyle();
    std::optional<Point> dragStartPoint;
    std::optional<TextAnnotation> originalState; // the text when a move or resize began
    bool isCreating = false; // the current gesture creates a new text box

    bool operator==(const TextToolState &) const = default;

    static constexpr std::array tools {ToolType::text};
    TextToolState withGestureEnded() const
    {
        TextToolState next = *this;
        next.dragStartPoint.reset();
        next.originalState.reset();
        next.isCreating = false;
        return next;
    }
};

} // namespace framelark
