#include "editor/model/HandleHitTester.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace framelark;

namespace {

EffectAnnotation region(Rect rect)
{
    EffectAnnotation e;
    e.rect = rect;
    return e;
}

} // namespace

TEST(HandleHitTesterTest, FindsEachHandleWithinTheToleranceAndNeverTheBody)
{
    const EffectAnnotation e = region({100, 100, 200, 100});
    const HandleHitTester tester;
    const struct {
        Point point;
        std::optional<HandlePosition> expected;
    } cases[] = {
        {{100, 100}, HandlePosition::topLeft},
        {{300, 100}, HandlePosition::topRight},
        {{100, 200}, HandlePosition::bottomLeft},
        {{300, 200}, HandlePosition::bottomRight},
        {{200, 100}, HandlePosition::top},
        {{200, 200}, HandlePosition::bottom},
        {{100, 150}, HandlePosition::left},
        {{300, 150}, HandlePosition::right},
        // Exactly at the tolerance hits, a hair beyond does not.
        {{112, 100}, HandlePosition::topLeft},
        {{100 + 12 / std::sqrt(2.0), 100 + 12 / std::sqrt(2.0)}, HandlePosition::topLeft},
        {{112.01, 100}, std::nullopt},
        // The middle of the region is no handle.
        {{200, 150}, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto hit = tester.hitTestEffectHandle(e, c.point, 12);
        if (c.expected)
            EXPECT_EQ(hit, HitTestResult::handle(e.id, *c.expected)) << c.point.x << "," << c.point.y;
        else
            EXPECT_FALSE(hit) << c.point.x << "," << c.point.y;
    }
}

TEST(HandleHitTesterTest, CornersWinOverEdgesOnATinyRegion)
{
    // Every handle of a 4 x 4 region lies within 12 of its centre; the
    // top-left corner comes first.
    const EffectAnnotation e = region({10, 10, 4, 4});
    EXPECT_EQ(HandleHitTester {}.hitTestEffectHandle(e, {12, 12}, 12), HitTestResult::handle(e.id, HandlePosition::topLeft));
    // Near the right edge only the right corners and the right edge are in
    // reach: the top-right corner wins over both.
    EXPECT_EQ(HandleHitTester {}.hitTestEffectHandle(e, {20, 12}, 7), HitTestResult::handle(e.id, HandlePosition::topRight));
}
