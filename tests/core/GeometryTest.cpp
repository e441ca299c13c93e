/*
 * Table-driven checks of two helpers from core/Geometry.h: Rect::contains, on rectangles drawn
 * from either corner and on one of zero width, and closestPointOnSegment, whose fourth argument
 * limits how far along the segment from `from` the answer may lie.
 */
#include "core/Geometry.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(GeometryTest, ContainmentIsHalfOpenOnTheNormalisedRectangle)
{
    // Left and top edges count as inside, right and bottom do not; a negative width and height
    // give the same area as drawn from the other corner, and zero width holds nothing.
    const struct {
        Rect rect;
        Point point;
        bool inside;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},
        {{0, 0, 10, 10}, {9.999, 9.999}, true},
        {{0, 0, 10, 10}, {10, 5}, false},
        {{0, 0, 10, 10}, {5, 10}, false},
        {{0, 0, 10, 10}, {-0.001, 5}, false},
        // Drawn from the other corner: the same area.
        {{10, 10, -10, -10}, {0, 0}, true},
        {{10, 10, -10, -10}, {10, 10}, false},
        {{0, 0, 0, 10}, {0, 5}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rect.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(GeometryTest, ClosestPointOnASegmentStaysWithinItsReach)
{
    // With reach 0.25 on a 100-long segment, the projection at 40 stops at 25. Reversed from 100,
    // the same reach allows 100 down to 75, so 90 stays. A zero-length segment gives its point.
    const struct {
        Point from;
        Point to;
        Point p;
        double reach;
        Point expected;
    } cases[] = {
        {{0, 0}, {100, 0}, {40, 30}, 1, {40, 0}},
        {{0, 0}, {100, 0}, {-20, 5}, 1, {0, 0}},
        {{0, 0}, {100, 0}, {150, 5}, 1, {100, 0}},
        {{0, 0}, {100, 0}, {40, 30}, 0.25, {25, 0}},
        {{100, 0}, {0, 0}, {90, 30}, 0.25, {90, 0}},
        {{5, 5}, {5, 5}, {40, 30}, 1, {5, 5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(closestPointOnSegment(c.from, c.to, c.p, c.reach), c.expected);
}
