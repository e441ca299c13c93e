/*
 * Tests the arrow annotation: how its optional control points cp1 and cp2 are set, read and
 * rebuilt as the variant moves between standard, curved, double-headed and fancy. It also checks
 * how far the bounding box is padded and that the fancy stroke change undoes exactly. withVariant,
 * withControlPoint and translated each return a new arrow; withVariant and translated are shown to
 * keep the id. The last tests pin equality, raw values and the field order.
 */
#include "editor/model/ArrowAnnotation.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

ArrowAnnotation arrow(Point start, Point end, ArrowVariant variant = ArrowVariant::standard)
{
    ArrowAnnotation a;
    a.startPoint = start;
    a.endPoint = end;
    a.variant = variant;
    return a;
}

// Stops this check at once when the point is absent, before it is dereferenced.
void expectPoint(const std::optional<Point> &actual, Point expected)
{
    ASSERT_TRUE(actual);
    EXPECT_DOUBLE_EQ(actual->x, expected.x);
    EXPECT_DOUBLE_EQ(actual->y, expected.y);
}

} // namespace

// The default curve puts its points at 33 and 66 along a 100-long line, 30 to one side. For (0,0)
// to (100,0) the offset is +30 in y. For a line pointing down it becomes -30 in x, so the side
// turns with the direction of travel.
TEST(ArrowAnnotationTest, DefaultCurveSitsOnOneSide)
{
    const auto horizontal = arrow({0, 0}, {100, 0}).withVariant(ArrowVariant::curved);
    expectPoint(horizontal.cp1, {33, 30});
    expectPoint(horizontal.cp2, {66, 30});

    const auto [first, second] = ArrowAnnotation::defaultCurve({0, 0}, {0, 100});
    expectPoint(first, {-30, 33});
    expectPoint(second, {-30, 66});
}

TEST(ArrowAnnotationTest, EffectiveAndCubicControlPoints)
{
    auto curved = arrow({0, 0}, {100, 0}, ArrowVariant::curved);
    curved.cp1 = Point {10, 10};
    curved.cp2 = Point {30, 50};
    // A curved arrow's single bend is the midpoint of cp1 and cp2: ((10+30)/2, (10+50)/2) = (20,
    // 30). The cubic pair exists only while both points are set; once cp2 is gone, the bend falls
    // back to cp1.
    EXPECT_EQ(curved.effectiveControlPoint(), (Point {20, 30}));
    EXPECT_EQ(curved.cubicControlPoints(), (std::pair {Point {10, 10}, Point {30, 50}}));
    EXPECT_EQ(curved.controlPoints(), (std::vector<Point> {{10, 10}, {30, 50}}));

    // Leaving curved keeps the bend by storing that midpoint in cp1 and dropping cp2.
    const auto straightened = curved.withVariant(ArrowVariant::standard);
    EXPECT_EQ(straightened.cp1, (Point {20, 30}));
    EXPECT_FALSE(straightened.cp2);
    EXPECT_EQ(straightened.id, curved.id);

    curved.cp2.reset();
    EXPECT_FALSE(curved.cubicControlPoints());
    EXPECT_EQ(curved.effectiveControlPoint(), (Point {10, 10}));

    // A straight arrow's bend is cp1, even with a stray cp2.
    auto straight = arrow({0, 0}, {10, 0});
    straight.cp1 = Point {5, 5};
    straight.cp2 = Point {7, 7};
    EXPECT_EQ(straight.effectiveControlPoint(), (Point {5, 5}));
    EXPECT_FALSE(straight.cubicControlPoints());
    EXPECT_TRUE(arrow({0, 0}, {1, 1}).controlPoints().empty());
}

// The ends (10,10) and (110,60) are padded by the larger of headSize and twice lineWidth. Here 20
// beats 6, so x runs from -10 to 130 and y from -10 to 80.
TEST(ArrowAnnotationTest, BoundingBoxGrowsByTheLargerPad)
{
    auto a = arrow({10, 10}, {110, 60});
    a.style.lineWidth = 3;
    a.style.headSize = 20;
    EXPECT_EQ(a.boundingRect(), (Rect {-10, -10, 140, 90}));
    a.style.lineWidth = 15; // 2 x 15 beats the head
    EXPECT_EQ(a.boundingRect(), (Rect {-20, -20, 160, 110}));
    // Control points count as points; reversed ends give the same box.
    a.cp1 = Point {200, -40};
    // With the 30 pad, cp1 at (200, -40) stretches x to 230 and y up to -70, giving 250 by 160.
    EXPECT_EQ(a.boundingRect(), (Rect {-20, -70, 250, 160}));
    std::swap(a.startPoint, a.endPoint);
    EXPECT_EQ(a.boundingRect(), (Rect {-20, -70, 250, 160}));
}

TEST(ArrowAnnotationTest, FancyScalesTheStrokeAndLeavingItScalesItBack)
{
    auto a = arrow({0, 0}, {50, 50});
    a.style.lineWidth = 4;
    a.style.headSize = 20;
    // Going fancy takes lineWidth from 4 to 6 and headSize from 20 to 26, keeps colour and angle,
    // and changes nothing on an arrow that is already fancy.
    const auto fancy = a.withVariant(ArrowVariant::fancy);
    EXPECT_EQ(fancy.style.lineWidth, 6);
    EXPECT_EQ(fancy.style.headSize, 26);
    EXPECT_EQ(fancy.style.color, a.style.color);
    EXPECT_EQ(fancy.style.headAngle, a.style.headAngle);
    EXPECT_EQ(fancy.withVariant(ArrowVariant::fancy), fancy);

    // Back and forth, through every other variant and with the palette's
    // widths and heads, the arrow ends as it began.
    for (const auto &[width, head] : {std::pair(5.0, 20.0), {10.0, 40.0}, {15.0, 60.0}, {20.0, 80.0}, {3.5, 13.0}}) {
        for (ArrowVariant other : {ArrowVariant::standard, ArrowVariant::curved, ArrowVariant::doubleHeaded}) {
            SCOPED_TRACE(width);
            auto start = arrow({0, 0}, {150, 60});
            start.style.lineWidth = width;
            start.style.headSize = head;
            start = start.withVariant(other);
            auto toggled = start;
            // After five round trips the style must be exactly equal, so leaving fancy restores
            // the stored widths with no drift.
            for (int i = 0; i < 5; ++i)
                toggled = toggled.withVariant(ArrowVariant::fancy).withVariant(other);
            EXPECT_EQ(toggled.style, start.style);
            EXPECT_EQ(toggled.variant, other);
        }
    }
}

TEST(ArrowAnnotationTest, CurvedResetsTheCurve)
{
    auto a = arrow({0, 0}, {100, 0});
    // The bend set on the straight arrow is discarded: the curved arrow gets the default curve.
    a.cp1 = Point {50, -80};
    const auto curved = a.withVariant(ArrowVariant::curved);
    expectPoint(curved.cp1, {33, 30});
    expectPoint(curved.cp2, {66, 30});
    EXPECT_EQ(curved.style, a.style);
    const auto doubled = curved.withVariant(ArrowVariant::doubleHeaded);
    // Going from curved to double-headed collapses the curve to its midpoint, (33 + 66) / 2 =
    // 49.5, and drops cp2.
    expectPoint(doubled.cp1, {49.5, 30});
    EXPECT_FALSE(doubled.cp2);
}

TEST(ArrowAnnotationTest, ControlPointAndTranslation)
{
    auto straight = arrow({0, 0}, {100, 0});
    straight.cp1 = Point {40, 40};
    EXPECT_FALSE(straight.withControlPoint(std::nullopt).cp1);
    EXPECT_EQ(straight.withControlPoint(Point {1, 2}).cp1, (Point {1, 2}));

    // On a curved arrow, one control point sets both cp1 and cp2. Clearing it brings back the
    // default curve, not a straight line.
    const auto curved = arrow({0, 0}, {100, 0}, ArrowVariant::curved).withControlPoint(Point {5, 6});
    EXPECT_EQ(curved.cp1, (Point {5, 6}));
    EXPECT_EQ(curved.cp2, (Point {5, 6}));
    const auto restored = curved.withControlPoint(std::nullopt);
    expectPoint(restored.cp1, {33, 30});
    expectPoint(restored.cp2, {66, 30});

    // Translation shifts both ends and cp1 by (5, -5) and leaves a missing cp2 missing.
    const auto moved = straight.translated(5, -5);
    EXPECT_EQ(moved.startPoint, (Point {5, -5}));
    EXPECT_EQ(moved.endPoint, (Point {105, -5}));
    EXPECT_EQ(moved.cp1, (Point {45, 35}));
    EXPECT_FALSE(moved.cp2);
    EXPECT_EQ(moved.id, straight.id);
}

TEST(ArrowAnnotationTest, EqualityAndRawValues)
{
    const auto a = arrow({0, 0}, {1, 1});
    auto b = a;
    EXPECT_EQ(a, b);
    // A cp2 holding the origin is not equal to having no cp2.
    b.cp2 = Point {};
    EXPECT_NE(a, b);
    b = a;
    b.style.opacity = 0.5;
    EXPECT_NE(a, b);
    // Variant raw values are case-sensitive strings that need not match the case names.
    EXPECT_EQ(fromRawValue<ArrowVariant>(QStringLiteral("double")), ArrowVariant::doubleHeaded);
    EXPECT_EQ(fromRawValue<ArrowVariant>(QStringLiteral("Curved")), std::nullopt);
    EXPECT_EQ(allCases<ArrowVariant>().size(), 4u);
}

TEST(ArrowAnnotationTest, FieldsInDeclaredOrder)
{
    const QUuid id = QUuid::createUuid();
    const ArrowAnnotation a {id, {1, 2}, {3, 4}, ArrowVariant::curved, Point {5, 6}, Point {7, 8}, {}};
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.startPoint, (Point {1, 2}));
    EXPECT_EQ(a.endPoint, (Point {3, 4}));
    EXPECT_EQ(a.cp1, (Point {5, 6}));
    EXPECT_EQ(a.cp2, (Point {7, 8}));
}
