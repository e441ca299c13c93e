#pragma once

#include <cstdint>

namespace framelark {

// The small random generator behind a pixellation's grid offset: xorshift64
// (shifts 13, 7, 17), so a given seed gives the same offset on every render.
struct SeededGenerator {
    // A state of zero would stay zero for ever; it is replaced by this one.
    static constexpr std::uint64_t zeroSeedState = 0x9E3779B97F4A7C15ULL;

    std::uint64_t state;

    explicit SeededGenerator(std::uint64_t seed)
        : state(seed == 0 ? zeroSeedState : seed)
    { }

    // The next state, which is also the value drawn.
    std::uint64_t next();
    // A value in [0, bound), free of the bias of a plain remainder (the
    // multiply-and-reject reduction). `bound` must not be zero.
    std::uint64_t bounded(std::uint64_t bound);
    // A value in the closed range [low, high].
    double uniform(double low, double high);
};

} // namespace framelark
