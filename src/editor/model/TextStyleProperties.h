#pragma once

#include "core/Color.h"
#include "editor/model/TextAlignment.h"

#include <optional>

namespace framelark {

struct TextStyleProperties {
    double fontSize = 20.0; // point size of the system font; one point is one image pixel
    Color textColor = Color::plainRed();
    TextAlignment alignment = TextAlignment::center;
    double padding = 8.0; // between the box edge and the text, on every side
    std::optional<Color> backgroundColor; // fill of the box; none for no fill

    bool operator==(const TextStyleProperties &) const = default;

    static const TextStyleProperties &defaultStyle()
    {
        static const TextStyleProperties style {20.0, Color::plainRed(), TextAlignment::center, 8.0, std::nullopt};
        return style;
    }
};

} // namespace framelark
