#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// How hard the recogniser works: "accurate" prepares small and light-on-dark
// text first, "fast" reads the picture as it is.
enum class RecognitionLevel { accurate, fast };

template<> struct CaseList<RecognitionLevel> {
    static constexpr std::array cases {RecognitionLevel::accurate, RecognitionLevel::fast};
};

inline QString rawValue(RecognitionLevel level)
{
    switch (level) {
    case RecognitionLevel::accurate:
        return QStringLiteral("accurate");
    case RecognitionLevel::fast:
        return QStringLiteral("fast");
    }
    return {};
}

} // namespace framelark
