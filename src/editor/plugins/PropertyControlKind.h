/*
 * Describes which control edits a property: a slider with its range and step, a colour picker, or
 * a dropdown with its options. One variant holds whichever case applies, with checks for which one
 * it is.
 */
#pragma once

#include "editor/plugins/DropdownOption.h"

#include <QList>

#include <variant>

namespace framelark {

// How a property is edited.
struct PropertyControlKind {
    struct Slider {
        double min = 0;
        double max = 0;
        double step = 0;
        bool operator==(const Slider &) const = default;
    };
    struct Color {
        bool operator==(const Color &) const = default;
    };
    struct Dropdown {
        QList<DropdownOption> options;
        bool operator==(const Dropdown &) const = default;
    };

    // A default-constructed kind is the colour case.
    std::variant<Slider, Color, Dropdown> value = Color {};

    template<typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // Returns null when the variant holds another case.
    template<typename Case> const Case *as() const { return std::get_if<Case>(&value); }

    bool operator==(const PropertyControlKind &) const = default;
};

} // namespace framelark
