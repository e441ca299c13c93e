#pragma once

#include <array>
#include <cstdint>

namespace framelark {

class NoiseOverlay;

// The noise that stands between a secure blur or a pixellation and the
// pixels it covers. Without it either is a fixed function of those pixels:
// whoever can list what an area may have held (a four-digit code, a name
// from a staff list) redacts each guess the same way and keeps the one whose
// pixels match. Every value here comes from a keyed pseudo-random function
// (SipHash-2-4) of its place, so it is unknown to anyone without the key,
// and the same key gives the same values however the work is shared out
// over the cores. Every key comes from the system's randomness: a fresh one
// for each picture that leaves the program, one per document for the
// editor's view, so that it stays still while the user works. A key written
// in the source would be known to anyone who reads it.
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

    // A value that noise moved beyond 0...top brought back by reflecting it
    // at the edge it crossed. Cutting it off instead would give the exact
    // value away wherever the noise went past the edge: on a white
    // background, half the time.
    static double reflected(double value, double top);

private:
    Key m_key;
};

// What a redaction (a secure blur, a pixellation) adds to its result: values
// of `noise` from `stream`, scaled by `contrast` times the spread of the
// pixels they stand over, and `grain`, when given, laid over the pixels last.
// Each redaction says how it spends the values.
struct RedactionNoiseUse {
    const RedactionNoise *noise = nullptr;
    std::uint64_t stream = 0;
    double contrast = 0;
    const NoiseOverlay *grain = nullptr;
};

} // namespace framelark
