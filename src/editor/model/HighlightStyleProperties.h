/*
 * Holds the fill colour and opacity of a highlight, with a shared default instance that matches
 * the member defaults.
 */
#pragma once

#include "core/Color.h"

namespace framelark {

struct HighlightStyleProperties {
    Color color = Color::systemYellow(); // fill
    double opacity = 0.35;

    bool operator==(const HighlightStyleProperties &) const = default;

    static const HighlightStyleProperties &defaultStyle()
    {
        // Built once, on first use, and returned by reference, so every caller shares the one
        // instance.
        static const HighlightStyleProperties style {Color::systemYellow(), 0.35};
        return style;
    }
};

} // namespace framelark
