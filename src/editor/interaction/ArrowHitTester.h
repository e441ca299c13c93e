#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowHandlePosition.h"

#include <optional>

namespace framelark {

// Which arrow, and which of its handles, lies under the pointer. Distances
// at exactly the limit hit.
struct ArrowHitTester {
    double handleRadius = 20;
    // How far outside the drawn arrow (its shaft and heads, as wide as its
    // style makes them) a press still hits it.
    double hitTestPadding = 8;

    bool operator==(const ArrowHitTester &) const = default;

    // Tried in order, the first within `radius` winning: the midpoint handle
    // (the bend point, or halfway), the two control points of a curved
    // arrow, the start, the end, then a grab zone along the first and the
    // last quarter of the shaft that counts as the start or the end.
    std::optional<ArrowHandlePosition> hitTestArrowHandle(
        const ArrowAnnotation &arrow, Point point, double radius) const;
    // On the arrow as it is drawn, or within hitTestPadding of it. Paths are
    // built only once the arrow's grown bounding box holds the point.
    bool hitTestArrowBody(const ArrowAnnotation &arrow, Point point) const;
};

} // namespace framelark
