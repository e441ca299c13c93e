#pragma once

#include <array>
#include <cstdint>

namespace framelark {

// The randomness the made-up text of a secure blur or a pixellation is drawn
// from (see StandInText). Every value comes from a keyed pseudo-random
// function (SipHash-2-4) of its place, so the same key gives the same values
// however the work is shared out over the cores, and a key from the system's
// randomness gives values nobody can foresee.
class RedactionNoise
{
public:
    using Key = std::array<std::uint64_t, 2>;

    explicit RedactionNoise(Key key)
        : m_key(key)
    { }

    // 64 random bits for place (i, j) of stream `stream`.
    std::uint64_t bits(std::uint64_t stream, std::int64_t i, std::int64_t j) const;
    // A value of the standard normal distribution for the same place.
    double normal(std::uint64_t stream, std::int64_t i, std::int64_t j) const;

private:
    Key m_key;
};

} // namespace framelark
