#pragma once

#include "core/Geometry.h"
#include "editor/model/TextAnnotation.h"
#include "editor/model/TextResizeHandle.h"

#include <optional>

namespace framelark {

// Whether a text box, or one of its resize handles, lies under the pointer.
struct TextHitTester {
    // How far outside the box a press still hits it.
    static constexpr double margin = 4;
    // How near a resize handle the pointer must be.
    static constexpr double handleReach = 11;

    bool operator==(const TextHitTester &) const = default;

    bool hitTestText(const TextAnnotation &text, Point point) const
    {
        return text.boundingRect().grown(margin).contains(point);
    }

    // The resize handle of the box under the point: the bottom-right corner
    // within handleReach, else, level with the box (handleReach above or
    // below included), the left or the right edge within handleReach.
    static std::optional<TextResizeHandle> textHandle(const TextAnnotation &text, Point point);
};

} // namespace framelark
