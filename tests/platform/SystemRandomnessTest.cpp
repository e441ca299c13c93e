#include "platform/SystemRandomness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

using namespace framelark;

// Every fill is new: no two keys alike, every byte value turns up in a large
// fill, and an odd size is filled to its last byte.
TEST(SystemRandomnessTest, FillsEveryByteAnewEachTime)
{
    SystemRandomness randomness;
    std::set<std::array<std::uint64_t, 2>> keys;
    for (int i = 0; i < 100; ++i) {
        std::array<std::uint64_t, 2> key {};
        randomness.fill(key.data(), sizeof key);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 100u);

    std::vector<std::uint8_t> bytes(1 << 16, 0);
    randomness.fill(bytes.data(), bytes.size() - 1);
    EXPECT_EQ(std::set<std::uint8_t>(bytes.begin(), bytes.end() - 1).size(), 256u);
    EXPECT_EQ(bytes.back(), 0);
}
