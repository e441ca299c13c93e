#pragma once

#include "core/Color.h"

namespace framelark {

// What the analysis of a screenshot's edge found.
struct InsetColorContext {
    Color dominantColor;
    double luminance = 0; // 0...1
    double variance = 0;

    bool operator==(const InsetColorContext &) const = default;

    // Relative luminance: 0.2126 R + 0.7152 G + 0.0722 B.
    static double luminanceOf(const Color &color)
    {
        return 0.2126 * color.red + 0.7152 * color.green + 0.0722 * color.blue;
    }
};

} // namespace framelark
