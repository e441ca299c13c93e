#pragma once

#include "editor/model/ToolType.h"

#include <array>

namespace framelark {

// The obfuscate, highlight and spotlight tools, which keep their drag and
// their selection themselves: the state says only which of them is active.
struct EffectToolState {
    static constexpr std::array tools {ToolType::obfuscate, ToolType::highlight, ToolType::spotlight};

    ToolType tool = ToolType::obfuscate;

    bool operator==(const EffectToolState &) const = default;

    ToolType toolType() const { return tool; }
    EffectToolState chosenAs(ToolType chosen) const { return {chosen}; }
};

} // namespace framelark
