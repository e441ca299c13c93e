#include "editor/rendering/SeededGenerator.h"

#include <gtest/gtest.h>

#include <array>

using namespace framelark;

// The first states of xorshift64 (13, 7, 17) and the first two jitters in
// [-10, 10], worked out apart from this code for a few seeds.
TEST(SeededGeneratorTest, FollowsXorshiftAndTheUnbiasedDraw)
{
    struct Case {
        std::uint64_t seed;
        std::array<std::uint64_t, 3> states;
        double jitterX;
        double jitterY;
    };
    const Case cases[] = {
        {1, {0x40822041ULL, 0x100041060c011441ULL, 0x9b1e842f6e862629ULL}, -9.9999999988266, -8.749922485803761},
        {42, {0xa95514aaaULL, 0xa00aaafdf80202bfULL, 0x8b13399cd1d1497aULL}, -9.999999950717802, 2.503255596239029},
        {0xDEADBEEFCAFEBABEULL, {0x27dc5c1b2d04284bULL, 0xa29639727aeb52dbULL, 0x68f59be1ebed52beULL},
            -6.885876529031226, 2.7020948495722976},
    };
    for (const Case &c : cases) {
        SeededGenerator states(c.seed);
        for (std::uint64_t expected : c.states)
            EXPECT_EQ(states.next(), expected) << c.seed;
        SeededGenerator jitter(c.seed);
        EXPECT_DOUBLE_EQ(jitter.uniform(-10, 10), c.jitterX) << c.seed;
        EXPECT_DOUBLE_EQ(jitter.uniform(-10, 10), c.jitterY) << c.seed;
    }
}

// Zero would keep the state at zero and the rejection loop would never end:
// it starts from a fixed non-zero state instead, the same every time.
TEST(SeededGeneratorTest, ZeroSeedTerminatesWithAFixedState)
{
    SeededGenerator zero(0);
    EXPECT_EQ(zero.state, SeededGenerator::zeroSeedState);
    EXPECT_DOUBLE_EQ(zero.uniform(-10, 10), 7.195882415616332);
    EXPECT_DOUBLE_EQ(zero.uniform(-10, 10), -2.113973232873265);
    EXPECT_NE(zero.next(), 0u);
}

TEST(SeededGeneratorTest, DrawsStayInTheirRange)
{
    SeededGenerator generator(0x1234);
    for (int i = 0; i < 10000; ++i) {
        EXPECT_LT(generator.bounded(7), 7u);
        const double v = generator.uniform(-2.5, 2.5);
        ASSERT_GE(v, -2.5);
        ASSERT_LE(v, 2.5);
    }
    // A range of one value gives that value.
    EXPECT_EQ(generator.uniform(4, 4), 4);
}
