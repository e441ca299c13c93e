#pragma once

#include "core/Geometry.h"
#include "editor/model/EffectAnnotation.h"
#include "editor/model/HitTestResult.h"

#include <optional>

namespace framelark {

// Finds the resize handle of an effect region under the pointer. Corners are
// tried before edges, so on a region too small to tell them apart a corner
// wins; the region's body is never tested here.
struct HandleHitTester {
    // The first handle, in the order top-left, top-right, bottom-left,
    // bottom-right, top, bottom, left, right, whose point lies within
    // `tolerance` of `point` (a point exactly at the tolerance hits).
    std::optional<HitTestResult> hitTestEffectHandle(
        const EffectAnnotation &effect, Point point, double tolerance) const;

    bool operator==(const HandleHitTester &) const = default;
};

} // namespace framelark
