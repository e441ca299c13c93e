/*
 * Lists the background catalogue's groups through CaseList and maps each group to the name shown
 * for it.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// Groups of the background catalogue; the raw value is the name shown.
enum class PresetCategory { gradient, nature, abstract, solid };

template<> struct CaseList<PresetCategory> {
    // Every case appears once, in the order the enum declares them.
    static constexpr std::array cases {
        PresetCategory::gradient, PresetCategory::nature, PresetCategory::abstract, PresetCategory::solid};
};

inline QString rawValue(PresetCategory category)
{
    switch (category) {
    case PresetCategory::gradient:
        return QStringLiteral("Gradients");
    case PresetCategory::nature:
        return QStringLiteral("Nature");
    case PresetCategory::abstract:
        return QStringLiteral("Abstract");
    case PresetCategory::solid:
        return QStringLiteral("Solid");
    }
    // Only a value outside the enum reaches this line, and it gets an empty name.
    return {};
}

} // namespace framelark
