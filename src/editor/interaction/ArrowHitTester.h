#pragma once

#include "editor/model/ArrowAnnotation.h"
#include "editor/model/ArrowHandlePosition.h"
#include "editor/model/Geometry.h"

#include <optional>

namespace framelark {

// Which arrow, and which of its handles, lies under the pointer. Distances
// at exactly the limit hit.
struct ArrowHitTester {
    double handleRadius = 20;
    // The band around the centre line, and around the heads, that still hits.
    double hitTestPadding = 20;

    bool operator==(const ArrowHitTester &) const = default;

    // Tried in order, the first within `radius` winning: the midpoint handle
    // (the bend point, or halfway), the two control points of a curved
    // arrow, the start, the end, then a grab zone along the first and the
    // last quarter of the shaft that counts as the start or the end.
    std::optional<ArrowHandlePosition> hitTestArrowHandle(
        const ArrowAnnotation &arrow, Point point, double radius) const;
    // Near the centre line (a stroke hitTestPadding wide), or inside the box
    // of the heads grown by the padding. Paths are built only once the
    // arrow's grown bounding box holds the point.
    bool hitTestArrowBody(const ArrowAnnotation &arrow, Point point) const;
};

} // namespace framelark
