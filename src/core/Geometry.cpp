/*
 * Formats a Rect for log lines, cutting each number to a whole value.
 */
#include "core/Geometry.h"

#include <cmath>
#include <limits>

namespace framelark {

namespace {

qint64 truncated(double v)
{
    if (std::isnan(v))
        return 0;
    // This limit lies below qint64's maximum of about 9.22e18, so the cast below only sees values
    // in range.
    constexpr double limit = 9.0e18;
    if (v >= limit)
        return std::numeric_limits<qint64>::max();
    if (v <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(v));
}

} // namespace

QString shortDescription(const Rect &r)
{
    // For example, {1.9,-3.5,-10.2,4} prints as {1,-3,10x4}.
    return QStringLiteral("{%1,%2,%3x%4}")
        .arg(truncated(r.x))
        .arg(truncated(r.y))
        .arg(truncated(std::abs(r.width)))
        .arg(truncated(std::abs(r.height)));
}

} // namespace framelark
