#pragma once

#include "core/Color.h"

namespace framelark {

// A numbered counter badge.
struct CounterStyleProperties {
    Color color = Color::systemRed(); // fill of the circle
    Color textColor = Color::white();
    double size = 45.0; // diameter
    double strokeWidth = 2.0; // outline; 0 draws none

    bool operator==(const CounterStyleProperties &) const = default;

    static const CounterStyleProperties &defaultStyle()
    {
        static const CounterStyleProperties style {Color::systemRed(), Color::white(), 45.0, 2.0};
        return style;
    }
};

} // namespace framelark
