#pragma once

#include "core/Geometry.h"
#include "editor/model/LineAnnotation.h"
#include "editor/model/LineHandlePosition.h"

#include <optional>

namespace framelark {

// Which line, and which of its two ends, lies under the pointer.
struct LineHitTester {
    // How near an end the pointer must be.
    double handleSize = 12;
    // How far outside the stroke a press still hits the line.
    static constexpr double bodyTolerance = 8;

    bool operator==(const LineHitTester &) const = default;

    // The start, else the end, within handleSize.
    std::optional<LineHandlePosition> hitTestLineHandle(const LineAnnotation &line, Point point) const;
    // Within half the stroke plus bodyTolerance of the segment.
    bool hitTestLineBody(const LineAnnotation &line, Point point) const;
};

} // namespace framelark
