#include "EditorFixture.h"

#include "editor/interaction/ArrowHitTester.h"
#include "editor/interaction/CounterHitTester.h"
#include "editor/interaction/LineHitTester.h"
#include "editor/interaction/ShapeHitTester.h"
#include "editor/interaction/TextHitTester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace framelark;

namespace {

const ArrowHitTester arrowTester {.handleRadius = 20, .hitTestPadding = 20};

} // namespace

TEST(ArrowHitTesterTest, HandlesAreTriedInOrderWithTheirGrabZones)
{
    const ArrowAnnotation arrow = test::arrow({0, 0}, {200, 0});
    const struct {
        Point point;
        std::optional<ArrowHandlePosition> expected;
    } cases[] = {
        // Exactly at the radius from the start hits; a little further not.
        {{-20, 0}, ArrowHandlePosition::start},
        {{-20.01, 0}, std::nullopt},
        {{0, 20}, ArrowHandlePosition::start},
        // The first quarter of the shaft counts as the start ...
        {{20, 15}, ArrowHandlePosition::start},
        {{50, 20}, ArrowHandlePosition::start},
        {{50, 20.01}, std::nullopt},
        // ... and the last quarter as the end.
        {{160, -15}, ArrowHandlePosition::end},
        {{220, 0}, ArrowHandlePosition::end},
        // The midpoint handle lies halfway and is tried first.
        {{100, 15}, ArrowHandlePosition::midpoint},
        // Between the grab zones and the midpoint: left to the body test.
        {{75, 0}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(arrowTester.hitTestArrowHandle(arrow, c.point, 20), c.expected) << c.point.x << ", " << c.point.y;
}

TEST(ArrowHitTesterTest, TheBendAndTheCurvesControlPointsAreHandles)
{
    ArrowAnnotation bent = test::arrow({0, 0}, {200, 0});
    bent.cp1 = Point {100, 80};
    // The midpoint handle follows the bend; halfway on the chord is nothing.
    EXPECT_EQ(arrowTester.hitTestArrowHandle(bent, {100, 70}, 20), ArrowHandlePosition::midpoint);
    EXPECT_EQ(arrowTester.hitTestArrowHandle(bent, {100, 0}, 20), std::nullopt);

    ArrowAnnotation curved = test::arrow({0, 0}, {300, 0});
    curved.variant = ArrowVariant::curved;
    curved.cp1 = Point {100, 60};
    curved.cp2 = Point {200, 60};
    // The effective control point (150, 60) is tried before the first one:
    // a point within reach of both is the midpoint.
    EXPECT_EQ(arrowTester.hitTestArrowHandle(curved, {125, 60}, 30), ArrowHandlePosition::midpoint);
    EXPECT_EQ(arrowTester.hitTestArrowHandle(curved, {95, 60}, 20), ArrowHandlePosition::controlPoint1);
    EXPECT_EQ(arrowTester.hitTestArrowHandle(curved, {205, 65}, 20), ArrowHandlePosition::controlPoint2);
}

TEST(ArrowHitTesterTest, AnArrowWithoutLengthHasNoGrabZones)
{
    const ArrowAnnotation dot = test::arrow({50, 50}, {50, 50});
    EXPECT_EQ(arrowTester.hitTestArrowHandle(dot, {50, 69}, 20), ArrowHandlePosition::midpoint);
    EXPECT_EQ(arrowTester.hitTestArrowHandle(dot, {50, 71}, 20), std::nullopt);
}

TEST(ArrowHitTesterTest, TheBodyIsABandAlongTheShaftAndTheHeadsBox)
{
    const ArrowAnnotation arrow = test::arrow({0, 0}, {200, 0});
    EXPECT_TRUE(arrowTester.hitTestArrowBody(arrow, {75, 0}));
    // The band is 20 wide: 10 either side of the centre line.
    EXPECT_TRUE(arrowTester.hitTestArrowBody(arrow, {75, 9.5}));
    EXPECT_FALSE(arrowTester.hitTestArrowBody(arrow, {75, 11}));
    // Near the tip the head's box grown by 20 still hits: a head of 20 is
    // 26 wide, so the box reaches 13 + 20 off the line (its far edge out).
    EXPECT_TRUE(arrowTester.hitTestArrowBody(arrow, {195, 32.9}));
    EXPECT_FALSE(arrowTester.hitTestArrowBody(arrow, {195, 33}));
    EXPECT_TRUE(arrowTester.hitTestArrowBody(arrow, {195, -33}));
    // Only the double arrow has a head's box at its tail.
    EXPECT_FALSE(arrowTester.hitTestArrowBody(arrow, {5, 25}));
    ArrowAnnotation both = arrow;
    both.variant = ArrowVariant::doubleHeaded;
    EXPECT_TRUE(arrowTester.hitTestArrowBody(both, {5, 25}));
    // Far away the cheap box test answers alone.
    EXPECT_FALSE(arrowTester.hitTestArrowBody(arrow, {500, 500}));
}

TEST(ArrowHitTesterTest, ACurvedBodyFollowsItsCurveNotItsChord)
{
    ArrowAnnotation curved = test::arrow({0, 0}, {300, 0});
    curved.variant = ArrowVariant::curved;
    curved.cp1 = Point {100, 120};
    curved.cp2 = Point {200, 120};
    // The cubic's middle lies at y = 0.75 x 120 = 90.
    EXPECT_TRUE(arrowTester.hitTestArrowBody(curved, {150, 90}));
    EXPECT_FALSE(arrowTester.hitTestArrowBody(curved, {150, 40}));
}

TEST(ShapeHitTesterTest, HandlesAreTriedClockwiseFromTheTopLeft)
{
    const ShapeHitTester tester {.handleSize = 12};
    const Rect r {0, 0, 100, 50};
    const struct {
        Point point;
        std::optional<HandlePosition> expected;
    } cases[] = {
        {{0, 0}, HandlePosition::topLeft},
        {{100, 0}, HandlePosition::topRight},
        {{50, 50}, HandlePosition::bottom},
        {{50, 0}, HandlePosition::top},
        {{0, 25}, HandlePosition::left},
        {{100, 62}, HandlePosition::bottomRight},
        {{100, 62.01}, std::nullopt},
        {{25, 25}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tester.hitTestShapeHandle(c.point, r, 12), c.expected) << c.point.x << ", " << c.point.y;
    // On a rectangle so small that all handles are in reach, the first one
    // in the order wins.
    EXPECT_EQ(tester.hitTestShapeHandle({4, 4}, {0, 0, 6, 6}, 12), HandlePosition::topLeft);
    EXPECT_EQ(tester.hitTestShapeHandle({6, 3}, {0, 0, 6, 6}, 12), HandlePosition::topLeft);
}

TEST(ShapeHitTesterTest, BodiesAreHitOnTheirOutlineOnly)
{
    const ShapeHitTester tester {.handleSize = 12};
    ShapeAnnotation rectangle;
    rectangle.rect = {100, 100, 200, 100};
    rectangle.style.lineWidth = 4;
    ShapeAnnotation ellipse = rectangle;
    ellipse.shapeType = ShapeType::ellipse;
    ShapeAnnotation flat = ellipse;
    flat.rect = {100, 100, 0, 100};

    const struct {
        const char *name;
        const ShapeAnnotation &shape;
        Point point;
        bool hit;
    } cases[] = {
        // Half the stroke (2) plus the tolerance (8) around each edge.
        {"left edge, 10 out", rectangle, {90, 150}, true},
        {"left edge, 10.5 out", rectangle, {89.5, 150}, false},
        {"bottom edge, 10 in", rectangle, {200, 190}, true},
        {"beyond a corner along the edge", rectangle, {90, 91}, true},
        {"rectangle centre", rectangle, {200, 150}, false},
        {"ellipse outline at the right", ellipse, {300, 150}, true},
        {"just inside the ring", ellipse, {291, 150}, true},
        {"ellipse centre", ellipse, {200, 150}, false},
        {"well outside the ellipse", ellipse, {330, 150}, false},
        {"ellipse without width", flat, {100, 150}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tester.hitTestShapeBody(c.shape, c.point, 8), c.hit) << c.name;
}

TEST(LineHitTesterTest, EndsThenTheSegment)
{
    const LineHitTester tester {.handleSize = 12};
    LineAnnotation line;
    line.startPoint = {0, 0};
    line.endPoint = {100, 0};
    line.style.lineWidth = 4;
    EXPECT_EQ(tester.hitTestLineHandle(line, {0, 12}), LineHandlePosition::start);
    EXPECT_EQ(tester.hitTestLineHandle(line, {100, -12}), LineHandlePosition::end);
    EXPECT_EQ(tester.hitTestLineHandle(line, {50, 0}), std::nullopt);
    // The body: within half the stroke plus 8 of the segment, ends included.
    EXPECT_TRUE(tester.hitTestLineBody(line, {50, 10}));
    EXPECT_FALSE(tester.hitTestLineBody(line, {50, 10.5}));
    EXPECT_TRUE(tester.hitTestLineBody(line, {110, 0}));
    EXPECT_FALSE(tester.hitTestLineBody(line, {111, 0}));
    // A line without length is a dot.
    LineAnnotation dot = line;
    dot.endPoint = dot.startPoint;
    EXPECT_TRUE(tester.hitTestLineBody(dot, {6, 8}));
    EXPECT_FALSE(tester.hitTestLineBody(dot, {8, 8}));
}

TEST(CounterHitTesterTest, TheBadgeAndItsRingOfHandles)
{
    const CounterHitTester tester;
    CounterAnnotation counter;
    counter.position = {100, 100};
    counter.style.size = 40;
    // Handle 0 is above the centre, 26 points away (20 + 6), then clockwise.
    EXPECT_EQ(tester.hitTestCounterHandle(counter, {100, 74}, 12), 0);
    EXPECT_EQ(tester.hitTestCounterHandle(counter, {126, 100}, 12), 1);
    EXPECT_EQ(tester.hitTestCounterHandle(counter, {100, 126}, 12), 2);
    EXPECT_EQ(tester.hitTestCounterHandle(counter, {74, 100}, 12), 3);
    EXPECT_EQ(tester.hitTestCounterHandle(counter, {100, 100}, 12), std::nullopt);
    // The body reaches half the size plus 4.
    EXPECT_TRUE(tester.hitTestCounterBody(counter, {124, 100}));
    EXPECT_FALSE(tester.hitTestCounterBody(counter, {124.5, 100}));
}

TEST(TextHitTesterTest, TheBoxGrownByFourHalfOpen)
{
    const TextHitTester tester;
    TextAnnotation text;
    text.text = QStringLiteral("Note");
    text.position = {50, 50};
    text.size = Size {100, 30};
    text.userWidth.reset();
    const Rect box = text.boundingRect();
    ASSERT_EQ(box, (Rect {50, 50, 100, 30}));
    EXPECT_TRUE(tester.hitTestText(text, {46, 46}));
    EXPECT_FALSE(tester.hitTestText(text, {45.9, 60}));
    EXPECT_TRUE(tester.hitTestText(text, {153.9, 83.9}));
    // The far edges belong to whatever lies beyond.
    EXPECT_FALSE(tester.hitTestText(text, {154, 60}));
    EXPECT_FALSE(tester.hitTestText(text, {60, 84}));
}

TEST(TextHitTesterTest, ResizeHandlesAreTheRightCornerAndTheSideEdges)
{
    TextAnnotation text;
    text.position = {50, 50};
    text.size = Size {100, 30}; // right edge 150, bottom 80
    const struct {
        Point point;
        std::optional<TextResizeHandle> handle;
    } cases[] = {
        {{150, 80}, TextResizeHandle::bottomRight},
        {{161, 80}, TextResizeHandle::bottomRight},
        {{158, 88}, TextResizeHandle::right},
        {{150, 39}, TextResizeHandle::right},
        {{150, 38.9}, std::nullopt},
        {{39, 60}, TextResizeHandle::left},
        {{38.9, 60}, std::nullopt},
        // The other corners are the edges' handles, never corners.
        {{50, 50}, TextResizeHandle::left},
        {{100, 60}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextHitTester::textHandle(text, c.point), c.handle) << c.point.x << ", " << c.point.y;
}
