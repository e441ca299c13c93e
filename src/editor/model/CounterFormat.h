#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// How a counter writes its number.
enum class CounterFormat { arabic, upperLetter, roman, lowerLetter };

template<> struct CaseList<CounterFormat> {
    static constexpr std::array cases {
        CounterFormat::arabic, CounterFormat::upperLetter, CounterFormat::roman, CounterFormat::lowerLetter};
};

inline QString rawValue(CounterFormat format)
{
    switch (format) {
    case CounterFormat::arabic:
        return QStringLiteral("arabic");
    case CounterFormat::upperLetter:
        return QStringLiteral("upperLetter");
    case CounterFormat::roman:
        return QStringLiteral("roman");
    case CounterFormat::lowerLetter:
        return QStringLiteral("lowerLetter");
    }
    return {};
}

// The text of the badge: decimal for arabic, A-Z or a-z for 1...26, roman
// numerals for 1...3999, and "?" for a number outside the format's range.
QString label(CounterFormat format, qint64 number);

} // namespace framelark
