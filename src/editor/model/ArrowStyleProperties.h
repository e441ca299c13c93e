#pragma once

#include "core/Color.h"

#include <numbers>

namespace framelark {

// Note the field order: opacity comes before lineWidth here, unlike the shape
// style.
struct ArrowStyleProperties {
    Color color = Color::systemRed();
    double opacity = 1.0;
    double lineWidth = 15.0; // shaft width
    double headSize = 60.0;
    double headAngle = std::numbers::pi / 6; // radians

    bool operator==(const ArrowStyleProperties &) const = default;

    static const ArrowStyleProperties &defaultStyle()
    {
        static const ArrowStyleProperties style {Color::systemRed(), 1.0, 15.0, 60.0, std::numbers::pi / 6};
        return style;
    }
};

} // namespace framelark
