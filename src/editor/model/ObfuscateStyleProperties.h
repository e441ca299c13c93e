#pragma once

#include "editor/model/ObfuscateMode.h"

namespace framelark {

// No shared default: its users always say which mode and strength they want.
struct ObfuscateStyleProperties {
    ObfuscateMode mode = ObfuscateMode::blurSmooth;
    // Blur radius or pixel size; the effect tools keep it within each mode's range.
    double intensity = 0;

    bool operator==(const ObfuscateStyleProperties &) const = default;
};

} // namespace framelark
