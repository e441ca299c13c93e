#pragma once

#include "editor/model/CaseList.h"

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

} // namespace framelark
