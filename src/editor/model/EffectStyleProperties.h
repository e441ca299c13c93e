#pragma once

#include "core/Color.h"
#include "editor/model/ObfuscateMode.h"

#include <cstdint>
#include <optional>

namespace framelark {

// The style of one effect region. An absent field was never set on this
// region; whoever uses it substitutes the effect tool's default.
struct EffectStyleProperties {
    std::optional<ObfuscateMode> mode; // obfuscate
    std::optional<double> intensity; // obfuscate: blur radius or pixel size
    // obfuscate: seed of the pixelation's jitter, fixed per region so that it
    // renders the same way every time.
    std::optional<std::uint64_t> seed;
    std::optional<Color> highlightColor; // highlight
    std::optional<double> highlightOpacity; // highlight
    std::optional<double> dimmingOpacity; // spotlight: darkening outside the region
    std::optional<double> cornerRadius; // spotlight

    bool operator==(const EffectStyleProperties &) const = default;
};

} // namespace framelark
