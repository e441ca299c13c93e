#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

enum class EffectType {
    obfuscate, // blur, secure blur, pixelation or blackout
    highlight, // translucent colour over the region
    spotlight, // everything outside the region dimmed
};

template<> struct CaseList<EffectType> {
    static constexpr std::array cases {EffectType::obfuscate, EffectType::highlight, EffectType::spotlight};
};

inline QString rawValue(EffectType type)
{
    switch (type) {
    case EffectType::obfuscate:
        return QStringLiteral("obfuscate");
    case EffectType::highlight:
        return QStringLiteral("highlight");
    case EffectType::spotlight:
        return QStringLiteral("spotlight");
    }
    return {};
}

} // namespace framelark
