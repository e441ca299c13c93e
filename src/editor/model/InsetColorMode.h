#pragma once

#include "core/Color.h"

#include <variant>

namespace framelark {

// How the inset band is coloured: a colour of the user's, or automatically from
// the analysis of the screenshot's edge.
struct InsetColorMode {
    struct Custom {
        Color color;
        bool operator==(const Custom &) const = default;
    };
    struct Automatic {
        bool operator==(const Automatic &) const = default;
    };

    std::variant<Custom, Automatic> value = Automatic {};

    static InsetColorMode custom(const Color &color) { return {Custom {color}}; }
    static InsetColorMode automatic() { return {Automatic {}}; }

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const InsetColorMode &) const = default;
};

} // namespace framelark
