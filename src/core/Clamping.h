#pragma once

#include <algorithm>

namespace framelark {

// `value` brought into lower...upper; a value that is not a number becomes
// the lower bound.
inline double clamped(double value, double lower, double upper)
{
    if (!(value > lower))
        return lower;
    return std::min(value, upper);
}

} // namespace framelark
