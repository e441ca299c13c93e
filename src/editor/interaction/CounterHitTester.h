#pragma once

#include "core/Geometry.h"
#include "editor/model/CounterAnnotation.h"

#include <optional>

namespace framelark {

// Whether a counter badge, or one of its four handles, lies under the
// pointer.
struct CounterHitTester {
    // The handles sit on a ring this much outside the badge.
    static constexpr double handleRingOffset = 6;
    // How far outside the badge a press still hits it.
    static constexpr double bodyTolerance = 4;

    bool operator==(const CounterHitTester &) const = default;

    // Handle 0 to 3: above, right of, below and left of the centre, at half
    // the badge's size plus handleRingOffset.
    static Point handlePoint(const CounterAnnotation &counter, int handle);
    // The first handle, in that order, within `tolerance`.
    std::optional<int> hitTestCounterHandle(const CounterAnnotation &counter, Point point, double tolerance) const;
    bool hitTestCounterBody(const CounterAnnotation &counter, Point point) const;
};

} // namespace framelark
