#pragma once

#include "core/Color.h"

namespace framelark {

// Stroke of rectangles, ellipses and lines.
struct ShapeStyleProperties {
    Color color = Color::systemRed();
    double lineWidth = 3.0;
    double opacity = 1.0;

    bool operator==(const ShapeStyleProperties &) const = default;

    // The shared starting style of the shape and line tools.
    static const ShapeStyleProperties &defaultStyle()
    {
        static const ShapeStyleProperties style {Color::systemRed(), 3.0, 1.0};
        return style;
    }
};

} // namespace framelark
