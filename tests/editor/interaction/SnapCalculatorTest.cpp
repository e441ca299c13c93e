#include "editor/interaction/SnapCalculator.h"

#include <gtest/gtest.h>

using namespace framelark;

namespace {

SnapGuide vertical(double at, SnapGuide::Type type = SnapGuide::Type::edge)
{
    return {SnapGuide::Orientation::vertical, at, type};
}

SnapGuide horizontal(double at, SnapGuide::Type type = SnapGuide::Type::edge)
{
    return {SnapGuide::Orientation::horizontal, at, type};
}

} // namespace

TEST(SnapCalculatorTest, GuidesComeFromEdgesAndCentresCloserThanTheThreshold)
{
    using Guides = std::vector<SnapGuide>;
    const Rect other {100, 100, 50, 50}; // edges 100 and 150, centre 125
    const struct {
        const char *name;
        Rect moving;
        Guides expected;
    } cases[] = {
        {"left edges 7.9 apart", {107.9, 300, 200, 20}, {vertical(100)}},
        {"left edges 8 apart", {108, 300, 200, 20}, {}},
        {"right against left", {-105, 300, 200, 20}, {vertical(100)}},
        {"left against right", {155, 300, 200, 20}, {vertical(150)}},
        {"centres", {121, 300, 10, 20}, {vertical(125, SnapGuide::Type::center)}},
        {"top and bottom edges and the centre", {300, 96, 20, 50},
            {horizontal(100), horizontal(150), horizontal(125, SnapGuide::Type::center)}},
        // Left edges near (100) and the centre near the right edge (150)
        // give both lines once each.
        {"a twin", {102, 102, 50, 50},
            {vertical(100), vertical(150), vertical(125, SnapGuide::Type::center), horizontal(100), horizontal(150),
                horizontal(125, SnapGuide::Type::center)}},
        {"far away", {400, 400, 20, 20}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnapCalculator::guides(c.moving, {other}, 8), c.expected) << c.name;
    EXPECT_TRUE(SnapCalculator::guides({100, 100, 50, 50}, {}, 8).empty());
}

TEST(SnapCalculatorTest, OneGuidePerLineTheFirstFoundKeepingItsType)
{
    // The moving rectangle's edges are near the first one's left edge (100)
    // and the second one's edges (90, 110); its centre lies on the second's
    // centre, 100 again: that line counts once, as the edge found first.
    const auto guides = SnapCalculator::guides({95, 300, 10, 10}, {{100, 0, 40, 40}, {90, 500, 20, 20}}, 8);
    EXPECT_EQ(guides, (std::vector<SnapGuide> {vertical(100), vertical(90), vertical(110)}));

    const std::vector<SnapGuide> repeated {vertical(10, SnapGuide::Type::center), vertical(10), horizontal(10)};
    EXPECT_EQ(SnapCalculator::uniqueGuides(repeated),
        (std::vector<SnapGuide> {vertical(10, SnapGuide::Type::center), horizontal(10)}));
}

TEST(SnapCalculatorTest, SnappingPullsTheNearestOfEdgeEdgeCentreInThatOrder)
{
    const struct {
        const char *name;
        Rect rect;
        std::vector<SnapGuide> guides;
        Rect expected;
    } cases[] = {
        {"right edge 5 away", {0, 0, 100, 50}, {vertical(105)}, {5, 0, 100, 50}},
        // The left edge is tried first although the centre is nearer.
        {"left edge before centre", {0, 0, 10, 10}, {vertical(3)}, {3, 0, 10, 10}},
        {"centre", {0, 0, 100, 50}, {vertical(53)}, {3, 0, 100, 50}},
        {"horizontal by the bottom", {0, 0, 100, 50}, {horizontal(56)}, {0, 6, 100, 50}},
        {"out of reach", {0, 0, 100, 50}, {vertical(58)}, {0, 0, 100, 50}},
        // Applied in order: the second guide moves it off the first.
        {"later guide wins", {0, 0, 10, 10}, {vertical(4), vertical(10)}, {10, 0, 10, 10}},
        {"no guides", {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnapCalculator::snap(c.rect, c.guides), c.expected) << c.name;
}
