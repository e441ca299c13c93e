/*
 * Keeps the counter tool's chosen style and format, together with the state of a drag in progress,
 * which is set only between the start and the end of a move.
 */
#pragma once

#include "core/Geometry.h"
#include "editor/model/CounterAnnotation.h"
#include "editor/model/CounterFormat.h"
#include "editor/model/CounterStyleProperties.h"
#include "editor/model/ToolType.h"

#include <array>
#include <optional>

namespace framelark {

// The counter tool.
struct CounterToolState {
    CounterStyleProperties style = CounterStyleProperties::defaultStyle();
    CounterFormat format = CounterFormat::arabic;
    std::optional<Point> dragStartPoint;
    std::optional<CounterAnnotation> originalState; // the counter when a move began

    bool operator==(const CounterToolState &) const = default;

    // One entry: this state serves the counter tool alone.
    static constexpr std::array tools {ToolType::counter};
    // Clears both drag fields together, while style and format carry over to the next counter.
    CounterToolState withGestureEnded() const
    {
        CounterToolState next = *this;
        next.dragStartPoint.reset();
        next.originalState.reset();
        return next;
    }
};

} // namespace framelark
