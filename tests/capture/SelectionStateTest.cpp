/*
 * Checks how SelectionState turns a drag's start and current points into a selection rectangle and
 * its dimension text. Each test builds a state mid-drag with the local helper, then sets the
 * aspect lock, the move offset or the bounds before reading selectionRect and dimensionText. The
 * cases pin down four rules: the rectangle is anchored at the start point, the lock makes it a
 * square, the offset counts only while moving, and clipping to bounds counts the pointer's last
 * position as a pixel.
 */
#include "capture/SelectionState.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {
// Only the two points and the dragging flag are set; lock, offset, moving flag and bounds keep
// whatever SelectionState starts with.
SelectionState dragged(Point start, Point current)
{
    SelectionState s;
    s.startPoint = start;
    s.currentPoint = current;
    s.isDragging = true;
    return s;
}
} // namespace

TEST(SelectionStateTest, RectangleIsAnchoredAtTheStartAndGrowsTowardThePointer)
{
    // Locked example: start 100,100 and pointer 160,130 span 60 by 30, and the square takes the
    // longer side, giving 100,100,60,60.
    const struct {
        Point start;
        Point current;
        bool locked;
        Rect expected;
    } cases[] = {
        {{100, 100}, {160, 130}, false, {100, 100, 60, 30}},
        {{100, 100}, {40, 70}, false, {40, 70, 60, 30}},
        {{100, 100}, {160, 130}, true, {100, 100, 60, 60}},
        // Locked toward the upper left: the square grows from the start point
        // away from it, past the pointer on the shorter axis.
        {{100, 100}, {40, 130}, true, {40, 100, 60, 60}},
        {{100, 100}, {130, 40}, true, {100, 40, 60, 60}},
        {{100, 100}, {100, 100}, false, {100, 100, 0, 0}},
        {{10.25, 5}, {20.75, 5.5}, false, {10.25, 5, 10.5, 0.5}},
    };
    for (const auto &c : cases) {
        SelectionState s = dragged(c.start, c.current);
        s.isAspectLocked = c.locked;
        // The rectangle must exist before it is compared, so a missing one fails here and the
        // dereference below is never reached.
        ASSERT_TRUE(s.selectionRect().has_value());
        EXPECT_EQ(*s.selectionRect(), c.expected) << c.current.x << "," << c.current.y << " locked " << c.locked;
    }
}

TEST(SelectionStateTest, NoRectangleWithoutBothPoints)
{
    SelectionState s;
    // With no points there is neither a rectangle nor text, and setting only the current point is
    // still not enough.
    EXPECT_FALSE(s.selectionRect());
    EXPECT_FALSE(s.dimensionText());
    s.currentPoint = Point {5, 5};
    EXPECT_FALSE(s.selectionRect());
}

TEST(SelectionStateTest, MoveOffsetShiftsTheRectangleOnlyWhileMoving)
{
    SelectionState s = dragged({100, 100}, {200, 150});
    s.selectionOffset = {30, -20};
    // The offset is stored but has no effect yet; once moving, 100+30 and 100-20 give the corner
    // 130,80 and the size stays 100 by 50.
    EXPECT_EQ(*s.selectionRect(), (Rect {100, 100, 100, 50}));
    s.isMovingSelection = true;
    EXPECT_EQ(*s.selectionRect(), (Rect {130, 80, 100, 50}));
}

TEST(SelectionStateTest, DimensionTextCutsTowardZero)
{
    // A span of 320.7 by 200.2 is shown as 320 and 200, with the fractions dropped rather than
    // rounded up.
    EXPECT_EQ(*dragged({0, 0}, {320.7, 200.2}).dimensionText(), QStringLiteral("320 \u00D7 200"));
    EXPECT_EQ(*dragged({5, 5}, {5, 5}).dimensionText(), QStringLiteral("0 \u00D7 0"));
}

TEST(SelectionStateTest, TheRectangleIsThePartInsideTheBounds)
{
    const struct {
        const char *name;
        Point start;
        Point current;
        Point offset; // while moving
        Rect expected;
    } cases[] = {
        {"inside", {100, 100}, {300, 200}, {}, {100, 100, 200, 100}},
        {"past the left edge", {100, 100}, {-120, 400}, {}, {0, 100, 100, 300}},
        {"past the right and bottom edges", {600, 500}, {900, 700}, {}, {600, 500, 40, 100}},
        {"moved past the top", {100, 100}, {300, 200}, {0, -150}, {100, 0, 200, 50}},
        {"moved wholly outside", {100, 100}, {300, 200}, {700, 0}, {640, 100, 0, 100}},
        // The pointer's last position is the last pixel, not the edge.
        {"corner to corner", {0, 0}, {639, 599}, {}, {0, 0, 640, 600}},
        {"from the far corner", {639, 599}, {0, 0}, {}, {0, 0, 640, 600}},
        {"a pixel short of the last", {10, 10}, {638, 598}, {}, {10, 10, 628, 588}},
    };
    for (const auto &c : cases) {
        SelectionState s = dragged(c.start, c.current);
        // Bounds of 640 by 600: a drag from 600,500 to 900,700 keeps 40 by 100, and an offset of
        // 700 leaves a zero-width strip at x 640 whose height of 100 survives.
        s.bounds = Rect {0, 0, 640, 600};
        // A zero offset stands for not moving, so the plain cases test clipping alone.
        s.isMovingSelection = c.offset != Point {};
        s.selectionOffset = c.offset;
        EXPECT_EQ(*s.selectionRect(), c.expected) << c.name;
        // The text is built from the clipped rectangle, so it must match the expected width and
        // height cut to whole numbers.
        EXPECT_EQ(
            *s.dimensionText(), QStringLiteral("%1 \u00D7 %2").arg(int(c.expected.width)).arg(int(c.expected.height)))
            << c.name;
    }
}
