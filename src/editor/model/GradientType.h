#pragma once

#include "core/Geometry.h"

#include <variant>

namespace framelark {

// A linear gradient at an angle in degrees, or a radial one around a centre in
// unit coordinates of the canvas (0...1 on each axis).
struct GradientType {
    struct Linear {
        double angle = 0;
        bool operator==(const Linear &) const = default;
    };
    struct Radial {
        Point center;
        bool operator==(const Radial &) const = default;
    };

    std::variant<Linear, Radial> value = Linear {};

    static GradientType linear(double angle) { return {Linear {angle}}; }
    static GradientType radial(Point center) { return {Radial {center}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const GradientType &) const = default;
};

} // namespace framelark
