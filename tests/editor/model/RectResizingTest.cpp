#include "editor/model/RectResizing.h"

#include <gtest/gtest.h>

using namespace framelark;

// The top edge is the one at minY: dragging a top handle down shrinks the
// rectangle from above.

TEST(RectResizingTest, AnchoredResizeMovesTheHandleAndKeepsTheOppositeSide)
{
    const Rect r {10, 10, 100, 50}; // right edge at 110, bottom at 60
    const Point p {150, 70};
    const struct {
        HandlePosition handle;
        Rect expected;
    } cases[] = {
        {HandlePosition::topLeft, {150, 70, -40, -10}},
        {HandlePosition::top, {10, 70, 100, -10}},
        {HandlePosition::topRight, {10, 70, 140, -10}},
        {HandlePosition::right, {10, 10, 140, 50}},
        {HandlePosition::bottomRight, {10, 10, 140, 60}},
        {HandlePosition::bottom, {10, 10, 100, 60}},
        {HandlePosition::bottomLeft, {150, 10, -40, 60}},
        {HandlePosition::left, {150, 10, -40, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizeAnchored(c.handle, r, p), c.expected) << rawValue(c.handle);
    // Dragged back onto the rectangle's own corner, a corner changes nothing.
    for (HandlePosition handle : allCases<HandlePosition>())
        EXPECT_EQ(resizeAnchored(handle, r, handlePoint(r, handle)), r) << rawValue(handle);
}

TEST(RectResizingTest, ResizeFromCentreKeepsTheCentre)
{
    const Rect r {0, 0, 100, 50}; // centre (50, 25)
    const struct {
        HandlePosition handle;
        Point pointer;
        Rect expected;
    } cases[] = {
        {HandlePosition::top, {30, 5}, {0, 5, 100, 40}},
        {HandlePosition::bottom, {30, 45}, {0, 5, 100, 40}},
        {HandlePosition::topLeft, {20, 5}, {20, 5, 60, 40}},
        // Past the centre the distance counts, so the size never turns
        // negative.
        {HandlePosition::bottomRight, {20, 5}, {20, 5, 60, 40}},
        {HandlePosition::right, {130, 99}, {-30, 0, 160, 50}},
        {HandlePosition::left, {50, 0}, {50, 0, 0, 50}},
        {HandlePosition::top, {0, 25}, {0, 25, 100, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizeFromCenter(c.handle, r, c.pointer), c.expected) << rawValue(c.handle);
}
