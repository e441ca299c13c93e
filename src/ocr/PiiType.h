/*
 * Names the six kinds of personal or secret data, lists them for CaseList in declaration order,
 * and gives each a fixed string name through rawValue.
 */
#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// The kinds of personal or secret data found in recognised text.
enum class PiiType { email, phone, url, address, filePath, apiKey };

template<> struct CaseList<PiiType> {
    static constexpr std::array cases {
        PiiType::email, PiiType::phone, PiiType::url, PiiType::address, PiiType::filePath, PiiType::apiKey};
};

inline QString rawValue(PiiType type)
{
    switch (type) {
    case PiiType::email:
        return QStringLiteral("email");
    case PiiType::phone:
        return QStringLiteral("phone");
    case PiiType::url:
        return QStringLiteral("url");
    case PiiType::address:
        return QStringLiteral("address");
    case PiiType::filePath:
        return QStringLiteral("filePath");
    case PiiType::apiKey:
        return QStringLiteral("apiKey");
    }
    // Reached only for a value outside the six enumerators, such as an integer cast to PiiType,
    // which yields an empty string.
    return {};
}

} // namespace framelark
