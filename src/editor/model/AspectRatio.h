/*
 * Lists the canvas proportions, with each one's label and width-to-height ratio.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

#include <optional>

namespace framelark {

// The proportion of the canvas. The raw value is the label shown.
enum class AspectRatio { automatic, square, widescreen, standard, portrait };

template<> struct CaseList<AspectRatio> {
    static constexpr std::array cases {AspectRatio::automatic, AspectRatio::square, AspectRatio::widescreen,
        AspectRatio::standard, AspectRatio::portrait};
};

inline QString rawValue(AspectRatio ratio)
{
    switch (ratio) {
    case AspectRatio::automatic:
        return QStringLiteral("Auto");
    case AspectRatio::square:
        return QStringLiteral("1:1");
    case AspectRatio::widescreen:
        return QStringLiteral("16:9");
    case AspectRatio::standard:
        return QStringLiteral("4:3");
    case AspectRatio::portrait:
        return QStringLiteral("9:16");
    }
    // Reached only for a value outside the five enumerators, and gives an empty label.
    return {};
}

// Width divided by height, or none for the natural size.
inline std::optional<double> widthToHeight(AspectRatio ratio)
{
    switch (ratio) {
    case AspectRatio::automatic:
        return std::nullopt;
    case AspectRatio::square:
        return 1.0;
    case AspectRatio::widescreen:
        // E.g. a height of 900 at 16:9 gives a width of 1600.
        return 16.0 / 9.0;
    case AspectRatio::standard:
        return 4.0 / 3.0;
    case AspectRatio::portrait:
        // 0.5625 is 9 / 16, the inverse of widescreen.
        return 0.5625;
    }
    // As in rawValue, reached only for a value outside the enumerators.
    return std::nullopt;
}

} // namespace framelark
