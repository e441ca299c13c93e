#include "editor/rendering/ArrowPathBuilder.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

    // A bent double-headed arrow's shaft starts where its start head ends,
    // one head length (0.65 x 20) along the curve: its first left point lies
    // half the line width beside that point.
    ArrowAnnotation twin = bent;
    twin.variant = ArrowVariant::doubleHeaded;
    const QPainterPath twinPath = ArrowPathBuilder::path(twin);
    const auto at = [](double t) { return QPointF(2 * t * (1 - t) * 100 + t * t * 200, 2 * t * (1 - t) * 80); };
    double t = 0, length = 0;
    while (length < 13) {
        length += QLineF(at(t), at(t + 1e-5)).length();
        t += 1e-5;
    }
    const QPointF tangent(2 * (1 - t) * 100 + 2 * t * 100, 2 * (1 - t) * 80 - 2 * t * 80);
    const double angle = std::atan2(tangent.y(), tangent.x()) + std::numbers::pi / 2;
    EXPECT_TRUE(hasPoint(twinPath, at(t) + 2 * QPointF(std::cos(angle), std::sin(angle)), 0.05));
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

namespace {

// Where the outline is wider than the shaft (a head), measured from the
// nearest tip: the farthest such outline point. `centre` samples the arrow's
// centre line finely.
double headReach(const QPainterPath &outline, const QList<QPointF> &centre, double halfWidth)
{
    double reach = 0;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPointF p = outline.elementAt(i);
        double fromCentre = std::numeric_limits<double>::max();
        for (const QPointF &c : centre)
            fromCentre = std::min(fromCentre, QLineF(p, c).length());
        if (fromCentre > halfWidth + 0.5)
            reach = std::max(reach, std::min(QLineF(p, centre.first()).length(), QLineF(p, centre.last()).length()));
    }
    return reach;
}

// The curve an outline follows: the cubic through both control points of a
// curved arrow, the quadratic through the bend point of a bent one.
QList<QPointF> centreLine(const ArrowAnnotation &arrow, int samples = 4000)
{
    const QPointF s = arrow.startPoint.toQPointF();
    const QPointF e = arrow.endPoint.toQPointF();
    QList<QPointF> points;
    for (int i = 0; i <= samples; ++i) {
        const double t = double(i) / samples;
        const double u = 1 - t;
        if (const auto cubic = arrow.cubicControlPoints())
            points << u * u * u * s + 3 * t * u * u * cubic->first.toQPointF()
                    + 3 * t * t * u * cubic->second.toQPointF() + t * t * t * e;
        else if (const auto control = arrow.effectiveControlPoint())
            points << u * u * s + 2 * t * u * control->toQPointF() + t * t * e;
        else
            points << u * s + t * e;
    }
    return points;
}

} // namespace

// A head is 0.65 x its head size long, measured along the arrow however long
// the arrow is, and never takes more than half of a short arrow (each of two
// heads, 0.35 of it): it never reaches behind the other end, and two heads
// never cross.
TEST(ArrowPathBuilderTest, HeadsKeepToTheirSizeAndToAShareOfTheirArrow)
{
    ArrowAnnotation longCurve = arrowFrom({0, 0}, {3600, 0}, ArrowVariant::curved);
    longCurve.cp1 = Point {1200, 900};
    longCurve.cp2 = Point {2400, 900};
    ArrowAnnotation longBend = arrowFrom({0, 0}, {3000, 0});
    longBend.cp1 = Point {1500, 1500};
    const struct {
        const char *name;
        ArrowAnnotation arrow;
        double reach; // the most a head may reach from its tip
    } cases[] = {
        {"long straight", arrowFrom({0, 0}, {400, 300}), 13},
        {"long curve", longCurve, 13},
        {"long bend", longBend, 13},
        {"short straight", arrowFrom({0, 0}, {6, 8}), 5},
        {"short double", arrowFrom({0, 0}, {20, 0}, ArrowVariant::doubleHeaded), 7},
    };
    for (const auto &c : cases) {
        // A head's base corners lie as far beside the arrow as the head is
        // long: sqrt(2) x its length from the tip.
        const double reach = headReach(ArrowPathBuilder::path(c.arrow), centreLine(c.arrow), 2);
        EXPECT_GT(reach, c.reach) << c.name; // there is a head
        EXPECT_LE(reach, std::sqrt(2.0) * c.reach + 0.5) << c.name;
    }
    // Behind the start of a short arrow only the shaft's round cap.
    EXPECT_NEAR(ArrowPathBuilder::path(arrowFrom({0, 0}, {10, 0})).boundingRect().left(), -2, 1e-6);
    // A short double arrow keeps a shaft between its heads.
    const QPainterPath twin = ArrowPathBuilder::path(arrowFrom({0, 0}, {20, 0}, ArrowVariant::doubleHeaded));
    EXPECT_TRUE(twin.contains(QPointF(10, 0)));
    EXPECT_FALSE(twin.contains(QPointF(10, 3)));
}

// A control point on an end point leaves the curve without a tangent there:
// the arrow is drawn as the straight arrow it is, its head pointing along
// it.
TEST(ArrowPathBuilderTest, AControlPointOnAnEndPointKeepsTheHeadOnItsArrow)
{
    const QRectF straight = ArrowPathBuilder::path(arrowFrom({0, 0}, {60, 80})).boundingRect();
    for (const Point control : {Point {60, 80}, Point {0, 0}}) {
        ArrowAnnotation bent = arrowFrom({0, 0}, {60, 80});
        bent.cp1 = control;
        const QRectF bounds = ArrowPathBuilder::path(bent).boundingRect();
        EXPECT_NEAR(bounds.left(), straight.left(), 0.5) << control.x;
        EXPECT_NEAR(bounds.right(), straight.right(), 0.5) << control.x;
        EXPECT_NEAR(bounds.top(), straight.top(), 0.5) << control.x;
        EXPECT_NEAR(bounds.bottom(), straight.bottom(), 0.5) << control.x;
        EXPECT_NEAR(ArrowPathBuilder::endHeadAngle(bent), std::atan2(80, 60), 1e-9);
        EXPECT_NEAR(ArrowPathBuilder::startHeadAngle(bent), std::atan2(-80, -60), 1e-9);
    }
    // A curve whose second control point lies on its end arrives along the
    // line from its first control point.
    ArrowAnnotation curved = arrowFrom({0, 0}, {100, 0}, ArrowVariant::curved);
    curved.cp1 = Point {40, 60};
    curved.cp2 = Point {100, 0};
    EXPECT_NEAR(ArrowPathBuilder::endHeadAngle(curved), std::atan2(-60, 60), 1e-9);
    const QPainterPath outline = ArrowPathBuilder::path(curved);
    EXPECT_TRUE(outline.contains(QPointF(100 - 6 / std::sqrt(2.0), 6 / std::sqrt(2.0))));
}

TEST(ArrowPathBuilderTest, NonFiniteGeometryGivesNoPath)
{
    EXPECT_TRUE(ArrowPathBuilder::path(arrowFrom({0, 0}, {std::nan(""), 0})).isEmpty());
    ArrowAnnotation wide = arrowFrom({0, 0}, {10, 0});
    wide.style.lineWidth = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(ArrowPathBuilder::path(wide).isEmpty());
    EXPECT_TRUE(ArrowPathBuilder::arrowHeadPath({0, 0}, std::nan(""), 10).isEmpty());
}
