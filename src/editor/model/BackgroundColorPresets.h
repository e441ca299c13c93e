#pragma once

#include "core/Color.h"

#include <vector>

namespace framelark {

// The plain background colours the background pickers offer, in the order
// shown: black, white, then twelve colours.
inline const std::vector<Color> &backgroundColorPresets()
{
    static const std::vector<Color> colors = [] {
        std::vector<Color> list {Color::black(), Color::white()};
        for (const char *hex : {"EF4444", "F97316", "EAB308", "22C55E", "3B82F6", "A855F7", "6B7280", "F472B6",
                 "FBBF24", "34D399", "60A5FA", "C084FC"})
            list.push_back(Color::fromHex(QString::fromLatin1(hex)));
        return list;
    }();
    return colors;
}

} // namespace framelark
