#pragma once

#include "core/CaseList.h"

namespace framelark {

// The two draggable ends of a line.
enum class LineHandlePosition { start, end };

template<> struct CaseList<LineHandlePosition> {
    static constexpr std::array cases {LineHandlePosition::start, LineHandlePosition::end};
};

inline int rawValue(LineHandlePosition handle)
{
    return int(handle);
}

} // namespace framelark
