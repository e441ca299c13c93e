#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

enum class ArrowVariant {
    standard,
    fancy, // heavier shaft, larger head
    curved, // bent through two control points
    doubleHeaded, // heads at both ends; raw value "double"
};

template<> struct CaseList<ArrowVariant> {
    static constexpr std::array cases {
        ArrowVariant::standard, ArrowVariant::fancy, ArrowVariant::curved, ArrowVariant::doubleHeaded};
};

inline QString rawValue(ArrowVariant variant)
{
    switch (variant) {
    case ArrowVariant::standard:
        return QStringLiteral("standard");
    case ArrowVariant::fancy:
        return QStringLiteral("fancy");
    case ArrowVariant::curved:
        return QStringLiteral("curved");
    case ArrowVariant::doubleHeaded:
        return QStringLiteral("double");
    }
    return {};
}

} // namespace framelark
