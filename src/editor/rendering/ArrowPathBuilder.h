#pragma once

#include "core/Geometry.h"
#include "editor/model/ArrowAnnotation.h"

#include <QPainterPath>

#include <optional>

namespace framelark {

// The outlines of arrows, in image coordinates: the centre line, single
// heads, and the filled outline of a whole arrow, a shaft of the line width
// (rounded at an end without a head) that widens into heads with curved
// sides. A head is 0.65 x the head size long, measured along the arrow
// (along its curve when it is bent), and 1.3 x the head size wide; on a short
// arrow it shrinks, keeping its shape, to at most half the arrow's length
// (each of two heads to 0.35 of it), so a head never reaches behind the
// other end and two heads never cross. A control point lying on an end point
// gives that end the direction the curve takes there. The final render and
// the canvas fill the outline; the hit tests use the centre line and the
// heads. Pure functions; a path with a coordinate that is not a finite
// number comes out empty.
struct ArrowPathBuilder {
    // The centre line from start to end, without heads: a cubic curve through
    // both control points of a curved arrow, one through the single bend
    // point otherwise, else a straight line.
    static QPainterPath arrowBodyPath(const ArrowAnnotation &arrow);
    // The direction in which the arrow leaves its end and its start, in
    // radians; where a control point lies on that end, the direction the
    // curve takes there.
    static double endHeadAngle(const ArrowAnnotation &arrow);
    static double startHeadAngle(const ArrowAnnotation &arrow);
    // One closed head with its tip at `tip`, pointing along `angle`, `length`
    // long and 1.3 x `length` wide at its straight base.
    static QPainterPath arrowHeadPath(Point tip, double angle, double length);

    // The outline of a straight arrow, or of one bent through `control` on a
    // quadratic curve, with a head at the end (and one at the start when
    // `doubleHeaded`).
    static QPainterPath taperedArrowPath(
        std::optional<Point> control, bool doubleHeaded, Point start, Point end, double lineWidth, double headSize);
    // The outline of an arrow along the cubic curve through `control1` and
    // `control2`, with one head.
    static QPainterPath taperedCurvedArrowPath(
        Point start, Point end, Point control1, Point control2, double lineWidth, double headSize);
    // The outline of an arrow as its variant draws it.
    static QPainterPath path(const ArrowAnnotation &arrow);
};

} // namespace framelark
