/*
 * Finds alignment guides between a moving rectangle and others and pulls the moving one onto them.
 * guides compares edges and centres, keeps the other rectangle's coordinate as each guide's
 * position, then drops repeats with uniqueGuides; snap shifts the rectangle onto the guides in
 * order.
 */
#include "editor/interaction/SnapCalculator.h"

#include <algorithm>
#include <cmath>

namespace framelark {

std::vector<SnapGuide> SnapCalculator::guides(const Rect &movingRect, const QList<Rect> &others, double threshold)
{
    using Orientation = SnapGuide::Orientation;
    using Type = SnapGuide::Type;
    const Rect m = movingRect.normalized();
    std::vector<SnapGuide> found;
    // Strictly less than: with threshold 8, edges 8 apart give no guide, edges 7.9 apart do.
    const auto near = [&](double a, double b) { return std::abs(a - b) < threshold; };
    for (const Rect &otherRect : others) {
        const Rect o = otherRect.normalized();
        const Point mc = m.center();
        const Point oc = o.center();
        const struct {
            double mine;
            double theirs;
            Orientation orientation;
            Type type;
        } comparisons[] = {
            {m.minX(), o.minX(), Orientation::vertical, Type::edge},
            {m.maxX(), o.maxX(), Orientation::vertical, Type::edge},
            {m.minX(), o.maxX(), Orientation::vertical, Type::edge},
            {m.maxX(), o.minX(), Orientation::vertical, Type::edge},
            {mc.x, oc.x, Orientation::vertical, Type::center},
            {m.minY(), o.minY(), Orientation::horizontal, Type::edge},
            {m.maxY(), o.maxY(), Orientation::horizontal, Type::edge},
            {m.minY(), o.maxY(), Orientation::horizontal, Type::edge},
            {m.maxY(), o.minY(), Orientation::horizontal, Type::edge},
            {mc.y, oc.y, Orientation::horizontal, Type::center},
        };
        for (const auto &c : comparisons) {
            // The guide lies on the other rectangle's line: a moving left edge at 10 and another's
            // left edge at 15 give a vertical edge guide at 15.
            if (near(c.mine, c.theirs))
                found.push_back({c.orientation, c.theirs, c.type});
        }
    }
    // Several others sharing a line, or one line matched by two comparisons, yield a single guide.
    return uniqueGuides(found);
}

std::vector<SnapGuide> SnapCalculator::uniqueGuides(const std::vector<SnapGuide> &guides)
{
    std::vector<SnapGuide> kept;
    for (const SnapGuide &guide : guides) {
        const bool seen = std::any_of(kept.cbegin(), kept.cend(), [&](const SnapGuide &k) {
            // Type is ignored, so the first type found on a line is the one kept.
            return k.orientation == guide.orientation && k.position == guide.position;
        });
        if (!seen)
            kept.push_back(guide);
    }
    return kept;
}

Rect SnapCalculator::snap(const Rect &rect, const std::vector<SnapGuide> &guides)
{
    Rect r = rect.normalized();
    const auto pulls = [](double a, double g) { return std::abs(a - g) < pullDistance; };
    // Each guide is tested against the rectangle as earlier ones left it; continuing the example,
    // minX 10 lies within 8 of 15, so x becomes 15 and the rect moves 5 right with its width
    // unchanged.
    for (const SnapGuide &guide : guides) {
        const double g = guide.position;
        if (guide.orientation == SnapGuide::Orientation::vertical) {
            if (pulls(r.minX(), g))
                r.x = g;
            else if (pulls(r.maxX(), g))
                r.x = g - r.width;
            else if (pulls(r.center().x, g))
                r.x = g - r.width / 2;
        } else {
            if (pulls(r.minY(), g))
                r.y = g;
            else if (pulls(r.maxY(), g))
                r.y = g - r.height;
            else if (pulls(r.center().y, g))
                r.y = g - r.height / 2;
        }
    }
    return r;
}

} // namespace framelark
