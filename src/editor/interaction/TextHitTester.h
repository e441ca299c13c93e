#pragma once

#include "editor/model/Geometry.h"
#include "editor/model/TextAnnotation.h"

namespace framelark {

// Whether a text box lies under the pointer.
struct TextHitTester {
    // How far outside the box a press still hits it.
    static constexpr double margin = 4;

    bool operator==(const TextHitTester &) const = default;

    bool hitTestText(const TextAnnotation &text, Point point) const
    {
        return text.boundingRect().grown(margin).contains(point);
    }
};

} // namespace framelark
