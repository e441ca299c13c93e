#include "editor/rendering/ArrowPathBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace framelark;

namespace {

ArrowAnnotation arrowFrom(Point start, Point end, ArrowVariant variant = ArrowVariant::standard)
{
    ArrowAnnotation arrow;
    arrow.startPoint = start;
    arrow.endPoint = end;
    arrow.variant = variant;
    arrow.style.lineWidth = 4;
    arrow.style.headSize = 20;
    return arrow;
}

bool hasPoint(const QPainterPath &path, QPointF point, double tolerance = 1e-9)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (std::abs(e.x - point.x()) <= tolerance && std::abs(e.y - point.y()) <= tolerance)
            return true;
    }
    return false;
}

int count(const QPainterPath &path, QPainterPath::ElementType type)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == type;
    return n;
}

} // namespace

// A straight arrow from (0, 0) to (100, 0), line width 4, head size 20: the
// shaft 4 wide up to x = 87, the head's base corners 13 to each side, the
// tip at the end and a half circle closing the shaft behind the start.
TEST(ArrowPathBuilderTest, StraightArrowHasItsShaftHeadAndRoundCap)
{
    const QPainterPath single = ArrowPathBuilder::path(arrowFrom({0, 0}, {100, 0}));
    for (const QPointF p : {QPointF(0, 2), QPointF(0, -2), QPointF(87, 2), QPointF(87, -2), QPointF(87, 13),
             QPointF(87, -13), QPointF(100, 0)})
        EXPECT_TRUE(hasPoint(single, p)) << p.x() << "," << p.y();
    const QRectF bounds = single.boundingRect();
    EXPECT_NEAR(bounds.left(), -2, 1e-6);
    EXPECT_NEAR(bounds.right(), 100, 1e-6);
    EXPECT_NEAR(bounds.top(), -13, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 13, 1e-6);
    EXPECT_TRUE(single.contains(QPointF(-1.5, 0))); // the cap
    EXPECT_FALSE(single.contains(QPointF(-1.5, 1.8)));
    EXPECT_TRUE(single.contains(QPointF(50, 1.9)));
    EXPECT_FALSE(single.contains(QPointF(50, 2.1)));

    // Double-headed: the shaft starts at x = 13 and a second tip sits at the
    // start.
    const QPainterPath twin = ArrowPathBuilder::path(arrowFrom({0, 0}, {100, 0}, ArrowVariant::doubleHeaded));
    for (const QPointF p :
        {QPointF(13, 2), QPointF(13, -2), QPointF(13, 13), QPointF(13, -13), QPointF(0, 0), QPointF(100, 0)})
        EXPECT_TRUE(hasPoint(twin, p)) << p.x() << "," << p.y();
    EXPECT_NEAR(twin.boundingRect().left(), 0, 1e-6);
}

// Bent arrows are outlined from 25 samples on each side, curved ones from 31.
TEST(ArrowPathBuilderTest, BentAndCurvedOutlinesSampleTheirCurves)
{
    ArrowAnnotation bent = arrowFrom({0, 0}, {200, 0});
    bent.cp1 = Point {100, 80};
    const QPainterPath bentPath = ArrowPathBuilder::path(bent);
    // Lines: 24 along the right side, 23 back along the left and one home.
    EXPECT_EQ(count(bentPath, QPainterPath::LineToElement), 48);

    ArrowAnnotation curved = arrowFrom({0, 0}, {200, 0}, ArrowVariant::curved).withControlPoint(std::nullopt);
    const QPainterPath curvedPath = ArrowPathBuilder::path(curved);
    EXPECT_EQ(count(curvedPath, QPainterPath::LineToElement), 60);

    // A bent double-headed arrow samples from t = 0.12: its first left point
    // lies half the line width beside P(0.12).
    ArrowAnnotation twin = bent;
    twin.variant = ArrowVariant::doubleHeaded;
    const QPainterPath twinPath = ArrowPathBuilder::path(twin);
    const double t = 0.12;
    const QPointF p((1 - t) * (1 - t) * 0 + 2 * t * (1 - t) * 100 + t * t * 200, 2 * t * (1 - t) * 80);
    const QPointF tangent(2 * (1 - t) * 100 + 2 * t * 100, 2 * (1 - t) * 80 - 2 * t * 80);
    const double angle = std::atan2(tangent.y(), tangent.x()) + std::numbers::pi / 2;
    EXPECT_TRUE(hasPoint(twinPath, p + 2 * QPointF(std::cos(angle), std::sin(angle)), 1e-6));
    EXPECT_TRUE(hasPoint(twinPath, QPointF(0, 0)));
}

// A curved arrow missing its second control point is drawn as a bent arrow
// through the first; with neither it is straight.
TEST(ArrowPathBuilderTest, CurvedArrowWithoutBothControlPointsFallsBack)
{
    ArrowAnnotation curved = arrowFrom({0, 0}, {120, 40}, ArrowVariant::curved);
    curved.cp1 = Point {60, 90};
    EXPECT_EQ(ArrowPathBuilder::path(curved),
        ArrowPathBuilder::taperedArrowPath(Point {60, 90}, false, {0, 0}, {120, 40}, 4, 20));
    curved.cp1.reset();
    EXPECT_EQ(ArrowPathBuilder::path(curved), ArrowPathBuilder::path(arrowFrom({0, 0}, {120, 40})));
}

TEST(ArrowPathBuilderTest, BodyAndHeadAngles)
{
    const ArrowAnnotation straight = arrowFrom({0, 0}, {10, 10});
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::endHeadAngle(straight), std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::startHeadAngle(straight), -3 * std::numbers::pi / 4);
    EXPECT_EQ(count(ArrowPathBuilder::arrowBodyPath(straight), QPainterPath::LineToElement), 1);

    ArrowAnnotation bent = straight;
    bent.cp1 = Point {0, 10};
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::endHeadAngle(bent), 0);
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::startHeadAngle(bent), -std::numbers::pi / 2);
    EXPECT_EQ(count(ArrowPathBuilder::arrowBodyPath(bent), QPainterPath::CurveToElement), 1);

    ArrowAnnotation curved = straight;
    curved.variant = ArrowVariant::curved;
    curved.cp1 = Point {10, 0};
    curved.cp2 = Point {10, 5};
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::endHeadAngle(curved), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(ArrowPathBuilder::startHeadAngle(curved), std::numbers::pi);

    const QPainterPath head = ArrowPathBuilder::arrowHeadPath({100, 0}, 0, 20);
    EXPECT_TRUE(hasPoint(head, {87, 13}));
    EXPECT_TRUE(hasPoint(head, {87, -13}));
    EXPECT_TRUE(hasPoint(head, {100, 0}));
}

TEST(ArrowPathBuilderTest, NonFiniteGeometryGivesNoPath)
{
    EXPECT_TRUE(ArrowPathBuilder::path(arrowFrom({0, 0}, {std::nan(""), 0})).isEmpty());
    ArrowAnnotation wide = arrowFrom({0, 0}, {10, 0});
    wide.style.lineWidth = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(ArrowPathBuilder::path(wide).isEmpty());
    EXPECT_TRUE(ArrowPathBuilder::arrowHeadPath({0, 0}, std::nan(""), 10).isEmpty());
}
