#include "capture/SelectionState.h"

#include <algorithm>
#include <cmath>

namespace framelark {

std::optional<Rect> SelectionState::selectionRect() const
{
    if (!startPoint || !currentPoint)
        return std::nullopt;
    const Point start = *startPoint;
    const Point current = *currentPoint;
    const double dx = std::abs(current.x - start.x);
    const double dy = std::abs(current.y - start.y);
    double width = dx;
    double height = dy;
    if (isAspectLocked)
        width = height = std::max(dx, dy);
    Rect rect {
        start.x <= current.x ? start.x : start.x - width,
        start.y <= current.y ? start.y : start.y - height,
        width,
        height,
    };
    if (isMovingSelection) {
        rect.x += selectionOffset.x;
        rect.y += selectionOffset.y;
    }
    if (bounds) {
        // The pointer reaches the last pixel of the screen, not its far edge:
        // a drag onto that pixel takes the screen up to the edge, so that a
        // drag from corner to corner is the whole screen.
        auto reach = [&](double edge, double boundsEdge) {
            return !isMovingSelection && edge < boundsEdge && edge >= boundsEdge - 1 ? boundsEdge : edge;
        };
        const double left = std::clamp(rect.minX(), bounds->minX(), bounds->maxX());
        const double top = std::clamp(rect.minY(), bounds->minY(), bounds->maxY());
        const double right = std::clamp(reach(rect.maxX(), bounds->maxX()), bounds->minX(), bounds->maxX());
        const double bottom = std::clamp(reach(rect.maxY(), bounds->maxY()), bounds->minY(), bounds->maxY());
        rect = {left, top, right - left, bottom - top};
    }
    return rect;
}

std::optional<QString> SelectionState::dimensionText() const
{
    const auto rect = selectionRect();
    if (!rect)
        return std::nullopt;
    const auto whole = [](double v) { return QString::number(static_cast<long long>(std::trunc(v))); };
    return whole(rect->width) + QStringLiteral(" \u00D7 ") + whole(rect->height);
}

} // namespace framelark
