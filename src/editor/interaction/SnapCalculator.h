#pragma once

#include "core/Geometry.h"
#include "editor/model/SnapGuide.h"

#include <QList>

#include <vector>

namespace framelark {

// Alignment guides between a moving rectangle and the others, and the pull
// that puts the moving one onto them.
struct SnapCalculator {
    // How near a guide a moved rectangle is pulled onto it.
    static constexpr double pullDistance = 8;

    // For each other rectangle in order, the guides of its edges that the
    // moving rectangle's edges lie nearer than `threshold` (left and right
    // edges against both of the other's, then the centres; the same
    // vertically), without repeats.
    static std::vector<SnapGuide> guides(const Rect &moving, const QList<Rect> &others, double threshold);
    // The guides in order without a later one on the line of an earlier one
    // (same orientation and position, whatever the type).
    static std::vector<SnapGuide> uniqueGuides(const std::vector<SnapGuide> &guides);
    // The rectangle moved onto each guide in turn, by whichever of its left
    // (top) edge, right (bottom) edge or centre lies within pullDistance,
    // tried in that order. The size never changes.
    static Rect snap(const Rect &rect, const std::vector<SnapGuide> &guides);
};

} // namespace framelark
