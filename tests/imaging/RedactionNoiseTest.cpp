/*
 * Checks RedactionNoise against a known keyed-hash value, then checks that its normal values are
 * standard-normal and fixed by their inputs.
 */
#include "imaging/RedactionNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace framelark;

// The keyed function is SipHash-2-4: the reference implementation's value
// for key 00..0f and the 24 message bytes 00..17.
TEST(RedactionNoiseTest, BitsAreSipHashOfThePlace)
{
    const RedactionNoise noise(RedactionNoise::Key {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL});
    EXPECT_EQ(noise.bits(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908LL, 0x1716151413121110LL), 0xb8ad50c6f649af94ULL);
}

TEST(RedactionNoiseTest, EveryPlaceStreamAndKeyHasItsOwnNormalValue)
{
    const RedactionNoise noise(RedactionNoise::Key {11, 12});
    double sum = 0;
    double squares = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        // Stream 1 over a grid of 200 by 100 places.
        const double z = noise.normal(1, i % 200, i / 200);
        ASSERT_TRUE(std::isfinite(z));
        sum += z;
        squares += z * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    // A mean near 0 and a mean square near 1 match a standard normal distribution.
    EXPECT_NEAR(squares / n, 1.0, 0.05);

    // A fresh instance with the same key gives the same value, so the output depends only on key
    // and inputs.
    EXPECT_EQ(noise.normal(1, -5, 9), RedactionNoise(RedactionNoise::Key {11, 12}).normal(1, -5, 9));
    const std::set<double> others {noise.normal(1, -5, 9), noise.normal(2, -5, 9), noise.normal(1, 9, -5),
        noise.normal(1, -4, 9), RedactionNoise(RedactionNoise::Key {11, 13}).normal(1, -5, 9)};
    // Changing the stream, swapping the coordinates, moving one place or changing the key each
    // gives a distinct value.
    EXPECT_EQ(others.size(), 5u);
}
