#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowStyleProperties.h"
#include "editor/model/ArrowVariant.h"

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace framelark {

// An arrow from startPoint (tail) to endPoint (tip), in image coordinates.
// Every builder keeps the id.
struct ArrowAnnotation {
    QUuid id = QUuid::createUuid();
    Point startPoint;
    Point endPoint;
    ArrowVariant variant = ArrowVariant::standard;
    std::optional<Point> cp1; // for the straight variants the one bend point, when set
    std::optional<Point> cp2; // used by the curved variant
    ArrowStyleProperties style;

    // A fancy arrow carries a heavier stroke and a larger head in its style.
    static constexpr double fancyLineWidthFactor = 1.5;
    static constexpr double fancyHeadSizeFactor = 1.3;

    bool operator==(const ArrowAnnotation &) const = default;

    // The bend a curved arrow starts with: both control points on the same
    // side, 30 percent of the length away from the line, at 0.33 and 0.66 of
    // the way.
    static std::pair<Point, Point> defaultCurve(Point start, Point end);

    // The single bend point: for a curved arrow the midpoint of its two
    // control points (or cp1 alone), otherwise cp1.
    std::optional<Point> effectiveControlPoint() const;
    // Both control points of a curved arrow that has both.
    std::optional<std::pair<Point, Point>> cubicControlPoints() const;
    // The control points that are set, cp1 first.
    std::vector<Point> controlPoints() const;
    // The box around the ends and the control points (not the exact extent of
    // a curve), grown by max(2 x lineWidth, headSize) on every side.
    Rect boundingRect() const;

    ArrowAnnotation translated(double dx, double dy) const;
    // Straight variants: sets or clears the bend (cp1). Curved: puts both
    // control points on the point, or back to the default curve without one.
    ArrowAnnotation withControlPoint(std::optional<Point> point) const;
    // Changing into fancy scales the line width by 1.5 and the head by 1.3;
    // leaving it scales them back, so that switching to fancy and back keeps
    // the arrow as it was. Curved starts from the default curve; leaving
    // curved keeps the bend as one point.
    ArrowAnnotation withVariant(ArrowVariant newVariant) const;
};

} // namespace framelark
