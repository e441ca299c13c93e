/*
 * Tests the eight handle points of one effect region against the pointer in a fixed order and
 * reports the first one within the tolerance.
 */
#include "editor/model/HandleHitTester.h"

namespace framelark {

std::optional<HitTestResult> HandleHitTester::hitTestEffectHandle(
    const EffectAnnotation &effect, Point point, double tolerance) const
{
    static constexpr HandlePosition order[] = {HandlePosition::topLeft, HandlePosition::topRight,
        HandlePosition::bottomLeft, HandlePosition::bottomRight, HandlePosition::top, HandlePosition::bottom,
        HandlePosition::left, HandlePosition::right};
    for (HandlePosition handle : order) {
        const Point h = handlePoint(effect.rect, handle);
        const double dx = point.x - h.x;
        const double dy = point.y - h.y;
        // Squared distances avoid a square root. With tolerance 5, a point 3 right of and 4 below
        // a handle is exactly 5 away and hits.
        if (dx * dx + dy * dy <= tolerance * tolerance)
            return HitTestResult::handle(effect.id, handle);
    }
    return std::nullopt;
}

} // namespace framelark
