#pragma once

#include "core/CaseList.h"
#include "core/Clamping.h"

#include <QString>

namespace framelark {

// How an area is obscured. The raw value is also the label shown to the user.
enum class ObfuscateMode { blurSmooth, blurSecure, pixelate, blackout };

template<> struct CaseList<ObfuscateMode> {
    static constexpr std::array cases {
        ObfuscateMode::blurSmooth, ObfuscateMode::blurSecure, ObfuscateMode::pixelate, ObfuscateMode::blackout};
};

inline QString rawValue(ObfuscateMode mode)
{
    switch (mode) {
    case ObfuscateMode::blurSmooth:
        return QStringLiteral("Blur (Smooth)");
    case ObfuscateMode::blurSecure:
        return QStringLiteral("Blur (Secure)");
    case ObfuscateMode::pixelate:
        return QStringLiteral("Pixelate");
    case ObfuscateMode::blackout:
        return QStringLiteral("Blackout");
    }
    return {};
}

// The strength a new obscured area of the mode starts with: the blur radius or
// the pixel size.
inline double defaultIntensity(ObfuscateMode mode)
{
    switch (mode) {
    case ObfuscateMode::blurSmooth:
        return 10;
    case ObfuscateMode::blurSecure:
        return 25;
    case ObfuscateMode::pixelate:
        return 20;
    case ObfuscateMode::blackout:
        return 1;
    }
    return 1;
}

// The strengths the editor offers for the mode, both bounds included.
struct IntensityRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const IntensityRange &) const = default;
};

inline IntensityRange intensityRange(ObfuscateMode mode)
{
    switch (mode) {
    case ObfuscateMode::blurSmooth:
        return {5, 30};
    case ObfuscateMode::blurSecure:
        return {15, 50};
    case ObfuscateMode::pixelate:
        return {8, 50};
    case ObfuscateMode::blackout:
        return {1, 1};
    }
    return {1, 1};
}

// The value brought into the mode's range; a value that is not a number
// becomes the lower bound.
inline double clampedIntensity(ObfuscateMode mode, double value)
{
    const IntensityRange range = intensityRange(mode);
    return clamped(value, range.lower, range.upper);
}

} // namespace framelark
