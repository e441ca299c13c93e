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

const ArrowHitTester arrowTester {.handleRadius = 20, .hitTestPadding = 8};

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

TEST(ArrowHitTesterTest, TheBodyIsHitWhereItIsDrawnPlusEightPoints)
{
    // Long arrows along the x axis, each as the palette makes them; the
    // shaft is the line width wide, the head 1.3 x its size across, its base
    // 0.65 x its size before the tip.
    const struct {
        const char *name;
        ArrowVariant variant;
        double lineWidth;
        double headSize;
    } arrows[] = {
        {"thin", ArrowVariant::standard, 5, 20},
        {"medium", ArrowVariant::standard, 10, 40},
        {"thick", ArrowVariant::standard, 15, 60},
        {"fat", ArrowVariant::standard, 20, 80},
        {"fat fancy", ArrowVariant::fancy, 30, 104},
        {"fat double", ArrowVariant::doubleHeaded, 20, 80},
    };
    for (const auto &a : arrows) {
        SCOPED_TRACE(a.name);
        ArrowAnnotation arrow = test::arrow({0, 0}, {400, 0});
        arrow.variant = a.variant;
        arrow.style.lineWidth = a.lineWidth;
        arrow.style.headSize = a.headSize;
        const double shaft = a.lineWidth / 2;
        const double base = 400 - 0.65 * a.headSize;
        const double corner = 0.65 * a.headSize;
        // A double arrow's tail is a head's tip, a single one's is round.
        const double tail = a.variant == ArrowVariant::doubleHeaded ? 0 : shaft;
        const struct {
            const char *where;
            Point point;
            bool hit;
        } cases[] = {
            {"on the centre line", {150, 0}, true},
            {"on the shaft's edge", {150, shaft}, true},
            {"7.9 beside the shaft", {150, shaft + 7.9}, true},
            {"8.1 beside the shaft", {150, -shaft - 8.1}, false},
            {"7 beyond the tip", {407, 0}, true},
            {"9 beyond the tip", {409, 0}, false},
            {"7 outside a head's corner", {base, corner + 7}, true},
            {"9 outside a head's corner", {base, -corner - 9}, false},
            {"inside the head", {base + 5, corner / 2}, true},
            {"7 behind the tail", {-tail - 7, 0}, true},
            {"9 behind the tail", {-tail - 9, 0}, false},
            {"far away", {200, 200}, false},
        };
        for (const auto &c : cases)
            EXPECT_EQ(arrowTester.hitTestArrowBody(arrow, c.point), c.hit) << c.where;
    }

    // Only a double arrow has a head at its tail.
    ArrowAnnotation single = test::arrow({0, 0}, {400, 0});
    single.style.lineWidth = 20;
    single.style.headSize = 80;
    ArrowAnnotation both = single;
    both.variant = ArrowVariant::doubleHeaded;
    EXPECT_FALSE(arrowTester.hitTestArrowBody(single, {52, 45}));
    EXPECT_TRUE(arrowTester.hitTestArrowBody(both, {52, 45}));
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
    ShapeAnnotation thin = ellipse;
    thin.rect = {100, 150, 200, 2};
    ShapeAnnotation wide = ellipse;
    wide.rect = {100, 100, 400, 40};
    ShapeAnnotation tall = ellipse;
    tall.rect = {100, 100, 40, 400};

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
        // An ellipse without width is drawn as a line, and hit as one.
        {"on an ellipse without width", flat, {100, 150}, true},
        {"beside an ellipse without width", flat, {111, 150}, false},
        // Long and thin: hit where drawn, 10 points round it, however flat.
        {"9 beyond a 200 x 2 ellipse's end", thin, {309, 151}, true},
        {"11 beyond a 200 x 2 ellipse's end", thin, {311, 151}, false},
        {"220 beyond a 200 x 2 ellipse's end", thin, {520, 151}, false},
        {"over the middle of a 200 x 2 ellipse", thin, {200, 141}, true},
        {"9 above a 400 x 40 ellipse's top", wide, {300, 91}, true},
        {"11 above a 400 x 40 ellipse's top", wide, {300, 89}, false},
        {"in the middle of a 400 x 40 ellipse", wide, {300, 120}, false},
        {"9 beside a 400 x 40 ellipse's end", wide, {509, 120}, true},
        {"9 beside a 40 x 400 ellipse's side", tall, {111, 300}, false},
        {"9 beside a 40 x 400 ellipse's side, outwards", tall, {91, 300}, true},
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
