#pragma once

#include <array>
#include <optional>

namespace framelark {

// The cases of an enumeration with raw values, in declared order. Each such
// enumeration specialises CaseList next to its own declaration and gives a
// rawValue() overload; allCases() and fromRawValue() then work for all of them.
template<typename Enum> struct CaseList;

template<typename Enum> constexpr const auto &allCases()
{
    return CaseList<Enum>::cases;
}

// The case whose raw value equals `raw` exactly (case-sensitive for texts), or
// none.
template<typename Enum, typename Raw> std::optional<Enum> fromRawValue(const Raw &raw)
{
    for (Enum c : allCases<Enum>()) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

} // namespace framelark
