#pragma once

#include "core/Color.h"

#include <vector>

namespace framelark {

// The highlight colours the style palette offers, in the order shown.
inline const std::vector<Color> &highlightColorPresets()
{
    static const std::vector<Color> colors {
        Color::systemYellow(), Color::systemGreen(), Color::systemBlue(), Color::systemPink(), Color::systemOrange()};
    return colors;
}

} // namespace framelark
