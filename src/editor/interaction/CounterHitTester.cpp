/*
 * Geometry for counter badges: four handle points on a ring around the badge's centre, and
 * distance tests that decide whether a point falls on a handle or on the badge body.
 */
#include "editor/interaction/CounterHitTester.h"

namespace framelark {

Point CounterHitTester::handlePoint(const CounterAnnotation &counter, int handle)
{
    // For example, size 20 gives r = 10 + 6 = 16, so handle 0 of a counter at (50, 50) sits at
    // (50, 34).
    const double r = counter.style.size / 2 + handleRingOffset;
    const Point p = counter.position;
    switch (handle) {
    case 0:
        return {p.x, p.y - r};
    case 1:
        return {p.x + r, p.y};
    case 2:
        return {p.x, p.y + r};
    // Any handle other than 0 to 2, negative ones included, lands on the fourth point.
    default:
        return {p.x - r, p.y};
    }
}

std::optional<int> CounterHitTester::hitTestCounterHandle(
    const CounterAnnotation &counter, Point point, double tolerance) const
{
    for (int handle = 0; handle < 4; ++handle) {
        if (distance(point, handlePoint(counter, handle)) <= tolerance)
            return handle;
    }
    return std::nullopt;
}

bool CounterHitTester::hitTestCounterBody(const CounterAnnotation &counter, Point point) const
{
    return distance(point, counter.position) <= counter.style.size / 2 + bodyTolerance;
}

} // namespace framelark
