/*
 * Implements the generator's three draws: the xorshift64 step, an unbiased reduction to [0,
 * bound), and a double in a closed range; every draw advances the one shared state.
 */
#include "editor/rendering/SeededGenerator.h"

namespace framelark {

std::uint64_t SeededGenerator::next()
{
    std::uint64_t x = state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state = x;
    return x;
}

std::uint64_t SeededGenerator::bounded(std::uint64_t bound)
{
    unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
    if (static_cast<std::uint64_t>(product) < bound) {
        // Only a low half below this count of surplus values is drawn again, so each of the bound
        // results keeps equal odds.
        const std::uint64_t threshold = (0 - bound) % bound; // (2^64 - bound) mod bound
        while (static_cast<std::uint64_t>(product) < threshold)
            product = static_cast<unsigned __int128>(next()) * bound;
    }
    // The high 64 bits of next() times bound always lie in [0, bound).
    return static_cast<std::uint64_t>(product >> 64);
}

double SeededGenerator::uniform(double low, double high)
{
    constexpr std::uint64_t steps = std::uint64_t(1) << 53;
    // Drawing from 2^53 + 1 values lets the top one map to high exactly, closing the range at both
    // ends; e.g. low 0, high 1, drawn 2^52 gives 0.5.
    const std::uint64_t drawn = bounded(steps + 1);
    if (drawn == steps)
        return high;
    return low + (high - low) * (double(drawn) * 0x1p-53);
}

} // namespace framelark
