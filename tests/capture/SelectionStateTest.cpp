#include "capture/SelectionState.h"
#include "capture/DisplayIDLookup.h"
#include "platform/FakeScreens.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {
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
        ASSERT_TRUE(s.selectionRect().has_value());
        EXPECT_EQ(*s.selectionRect(), c.expected) << c.current.x << "," << c.current.y << " locked " << c.locked;
    }
}

TEST(SelectionStateTest, NoRectangleWithoutBothPoints)
{
    SelectionState s;
    EXPECT_FALSE(s.selectionRect());
    EXPECT_FALSE(s.dimensionText());
    s.currentPoint = Point {5, 5};
    EXPECT_FALSE(s.selectionRect());
}

TEST(SelectionStateTest, MoveOffsetShiftsTheRectangleOnlyWhileMoving)
{
    SelectionState s = dragged({100, 100}, {200, 150});
    s.selectionOffset = {30, -20};
    EXPECT_EQ(*s.selectionRect(), (Rect {100, 100, 100, 50}));
    s.isMovingSelection = true;
    EXPECT_EQ(*s.selectionRect(), (Rect {130, 80, 100, 50}));
}

TEST(SelectionStateTest, DimensionTextCutsTowardZero)
{
    EXPECT_EQ(*dragged({0, 0}, {320.7, 200.2}).dimensionText(), QStringLiteral("320 \u00D7 200"));
    EXPECT_EQ(*dragged({5, 5}, {5, 5}).dimensionText(), QStringLiteral("0 \u00D7 0"));
}

TEST(DisplayIDLookupTest, FindsTheScreenUnderThePointOrThePrimary)
{
    FakeScreens screens({
        ScreenInfo {11, QStringLiteral("LEFT"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), 1, true},
        ScreenInfo {22, QStringLiteral("RIGHT"), QRect(1920, 0, 1280, 1024), QRect(1920, 0, 2560, 2048), 2, false},
    });
    EXPECT_EQ(displayID(screens, QPointF(960, 540)), 11u);
    EXPECT_EQ(displayID(screens, QPointF(2500, 100)), 22u);
    EXPECT_EQ(displayID(screens, QPointF(1919.5, 1079.5)), 11u);
    // Below the shorter right screen lies no display.
    EXPECT_EQ(displayID(screens, QPointF(2500, 1050)), 11u);
    EXPECT_EQ(displayID(screens, QPointF(-50, -50)), 11u);
    EXPECT_EQ(displayID(FakeScreens(), QPointF(0, 0)), 0u);
}
