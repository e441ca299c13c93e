/*
 * Names the nine positions where a screenshot may sit. CaseList lists them in grid order for
 * iteration, and rawValue maps each one to a fixed string.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// Where the screenshot sits on a canvas larger than it needs: a 3 x 3 grid
// read row by row.
enum class ImageAlignment {
    topLeading,
    top,
    topTrailing,
    leading,
    // The middle cell, fifth in the row-by-row order.
    center,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing
};

template<> struct CaseList<ImageAlignment> {
    // The array follows the enum's declaration order, so index i holds the enumerator whose
    // underlying value is i.
    static constexpr std::array cases {ImageAlignment::topLeading, ImageAlignment::top, ImageAlignment::topTrailing,
        ImageAlignment::leading, ImageAlignment::center, ImageAlignment::trailing, ImageAlignment::bottomLeading,
        ImageAlignment::bottom, ImageAlignment::bottomTrailing};
};

// Each string spells the enumerator's own name; renaming an enumerator leaves its string as it was
// unless this switch is edited too.
inline QString rawValue(ImageAlignment alignment)
{
    switch (alignment) {
    case ImageAlignment::topLeading:
        return QStringLiteral("topLeading");
    case ImageAlignment::top:
        return QStringLiteral("top");
    case ImageAlignment::topTrailing:
        return QStringLiteral("topTrailing");
    case ImageAlignment::leading:
        return QStringLiteral("leading");
    case ImageAlignment::center:
        return QStringLiteral("center");
    case ImageAlignment::trailing:
        return QStringLiteral("trailing");
    case ImageAlignment::bottomLeading:
        return QStringLiteral("bottomLeading");
    case ImageAlignment::bottom:
        return QStringLiteral("bottom");
    case ImageAlignment::bottomTrailing:
        return QStringLiteral("bottomTrailing");
    }
    // Reached only for a value outside the nine enumerators, such as one cast from an integer,
    // which yields an empty string.
    return {};
}

} // namespace framelark
