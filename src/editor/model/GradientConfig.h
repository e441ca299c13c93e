#pragma once

#include "core/Color.h"
#include "editor/model/GradientType.h"

#include <vector>

namespace framelark {

struct GradientConfig {
    struct Stop {
        Color color;
        double location = 0; // 0...1
        bool operator==(const Stop &) const = default;
    };

    GradientType type;
    std::vector<Stop> stops;

    bool operator==(const GradientConfig &) const = default;

    // Gradients whose stops are spread evenly in the order of the colours:
    // stop i of n sits at i / max(n - 1, 1).
    static GradientConfig linear(const std::vector<Color> &colors, double angle);
    static GradientConfig radial(const std::vector<Color> &colors, Point center);
};

} // namespace framelark
