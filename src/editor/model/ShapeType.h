/*
 * Names the two shape kinds, lists them for CaseList and gives each a lower-case raw name.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

enum class ShapeType { rectangle, ellipse };

template<> struct CaseList<ShapeType> {
    static constexpr std::array cases {ShapeType::rectangle, ShapeType::ellipse};
};

inline QString rawValue(ShapeType type)
{
    return type == ShapeType::rectangle ? QStringLiteral("rectangle") : QStringLiteral("ellipse");
}

} // namespace framelark
