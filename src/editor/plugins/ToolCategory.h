/*
 * Names the five groups a tool plug-in can belong to. It lists them in a fixed order for code that
 * walks every case, and gives each group its display text.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// The group a tool plug-in belongs to.
enum class ToolCategory { shape, arrow, effect, text, counter };

template<> struct CaseList<ToolCategory> {
    // Code that walks the cases visits them in this order.
    static constexpr std::array cases {
        ToolCategory::shape, ToolCategory::arrow, ToolCategory::effect, ToolCategory::text, ToolCategory::counter};
};

inline QString rawValue(ToolCategory category)
{
    switch (category) {
    case ToolCategory::shape:
        return QStringLiteral("Shapes");
    case ToolCategory::arrow:
        return QStringLiteral("Arrows");
    case ToolCategory::effect:
        return QStringLiteral("Effects");
    case ToolCategory::text:
        return QStringLiteral("Text");
    case ToolCategory::counter:
        return QStringLiteral("Counter");
    }
    // Reached only for a value outside the enumerators, which yields an empty string.
    return {};
}

} // namespace framelark
