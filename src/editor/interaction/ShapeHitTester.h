#pragma once

#include "core/Geometry.h"
#include "editor/model/HandlePosition.h"
#include "editor/model/ShapeAnnotation.h"

#include <optional>

namespace framelark {

// Which rectangle or ellipse, and which of its eight handles, lies under the
// pointer. A shape is hit on its outline only, never inside.
struct ShapeHitTester {
    // How near a handle the pointer must be.
    double handleSize = 12;
    // How far outside the stroke a press still hits the outline.
    static constexpr double bodyTolerance = 8;

    bool operator==(const ShapeHitTester &) const = default;

    // The first handle within `tolerance`, clockwise from the top-left
    // corner.
    std::optional<HandlePosition> hitTestShapeHandle(Point point, const Rect &rect, double tolerance) const;
    // Within half the stroke plus `tolerance` of the outline as it is drawn:
    // the four edges of a rectangle, the ring of an ellipse (one without
    // width or height is drawn, and hit, as a line).
    bool hitTestShapeBody(const ShapeAnnotation &shape, Point point, double tolerance) const;
};

} // namespace framelark
