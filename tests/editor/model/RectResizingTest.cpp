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

TEST(RectResizingTest, ADragKeepsProportionsMinimumAndMirrorsPastTheOppositeSide)
{
    // 100 x 50 from (100, 100): right edge at 200, bottom at 150, centre
    // (150, 125).
    const Rect r {100, 100, 100, 50};
    const Qt::KeyboardModifiers none;
    const struct {
        const char *name;
        HandlePosition handle;
        Point pointer;
        Qt::KeyboardModifiers modifiers;
        Rect expected;
    } cases[] = {
        {"anchored corner", HandlePosition::bottomRight, {260, 170}, none, {100, 100, 160, 70}},
        // Too tall for 2:1: the height follows the width, the top-left stays.
        {"proportional corner", HandlePosition::bottomRight, {300, 300}, Qt::ShiftModifier, {100, 100, 200, 100}},
        // Too wide: the width follows the height, the right edge stays.
        {"proportional top-left", HandlePosition::topLeft, {0, 80}, Qt::ShiftModifier, {60, 80, 140, 70}},
        {"an edge ignores proportions", HandlePosition::right, {300, 300}, Qt::ShiftModifier, {100, 100, 200, 50}},
        {"about the centre", HandlePosition::right, {220, 0}, Qt::AltModifier, {80, 100, 140, 50}},
        {"proportional about the centre", HandlePosition::bottomRight, {250, 300}, Qt::ShiftModifier | Qt::AltModifier,
            {50, 75, 200, 100}},
        // Shrunk to 5 x 5: 20 x 20 against the side that stays.
        {"minimum by the bottom-right", HandlePosition::bottomRight, {105, 105}, none, {100, 100, 20, 20}},
        {"minimum by the top-left", HandlePosition::topLeft, {195, 145}, none, {180, 130, 20, 20}},
        {"minimum about the centre", HandlePosition::topLeft, {148, 124}, Qt::AltModifier, {140, 115, 20, 20}},
        // Past the opposite side the rectangle is mirrored, never negative.
        {"mirrored", HandlePosition::left, {260, 0}, none, {200, 100, 60, 50}},
        {"mirrored upwards", HandlePosition::bottom, {0, 40}, none, {100, 40, 100, 60}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resizeByDrag(c.handle, r, c.pointer, c.modifiers, 20), c.expected) << c.name;
}
