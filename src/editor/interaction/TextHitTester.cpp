/*
 * Maps a point to one of a text box's resize handles.
 */
#include "editor/interaction/TextHitTester.h"

#include <cmath>

namespace framelark {

std::optional<TextResizeHandle> TextHitTester::textHandle(const TextAnnotation &text, Point point)
{
    const Rect box = text.boundingRect();
    const double dx = point.x - box.maxX();
    const double dy = point.y - box.maxY();
    // The corner is tested first, so near the bottom-right it wins over the right edge.
    if (dx * dx + dy * dy <= handleReach * handleReach)
        return TextResizeHandle::bottomRight;
    if (point.y < box.minY() - handleReach || point.y > box.maxY() + handleReach)
        return std::nullopt;
    // Left before right: in a box narrower than 22, a point within reach of both edges gets left.
    if (std::abs(point.x - box.minX()) <= handleReach)
        return TextResizeHandle::left;
    if (std::abs(point.x - box.maxX()) <= handleReach)
        return TextResizeHandle::right;
    return std::nullopt;
}

} // namespace framelark
