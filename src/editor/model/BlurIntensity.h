#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// Strength of a blurred background. The raw value is also its stored form.
enum class BlurIntensity { light, medium, heavy };

template<> struct CaseList<BlurIntensity> {
    static constexpr std::array cases {BlurIntensity::light, BlurIntensity::medium, BlurIntensity::heavy};
};

inline QString rawValue(BlurIntensity intensity)
{
    switch (intensity) {
    case BlurIntensity::light:
        return QStringLiteral("Light");
    case BlurIntensity::medium:
        return QStringLiteral("Medium");
    case BlurIntensity::heavy:
        return QStringLiteral("Heavy");
    }
    return {};
}

} // namespace framelark
