/*
 * Draws every value from SipHash-2-4 of the key and three words (stream, i, j), so a value depends
 * only on key and place; normal turns those 64 bits into one standard normal value by Box-Muller.
 */
#include "imaging/RedactionNoise.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace framelark {

namespace {

// SipHash-2-4 of three 64-bit words.
struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void absorb(std::uint64_t word)
    {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

std::uint64_t sipHash(const RedactionNoise::Key &key, std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    SipState s {key[0] ^ 0x736f6d6570736575ULL, key[1] ^ 0x646f72616e646f6dULL, key[0] ^ 0x6c7967656e657261ULL,
        key[1] ^ 0x7465646279746573ULL};
    // Two rounds per word and four closing rounds make this the 2-4 variant; 24 bytes leave no
    // partial word, so the closing word holds only the length.
    s.absorb(a);
    s.absorb(b);
    s.absorb(c);
    // The closing word holds the message's length in bytes.
    s.absorb(std::uint64_t(24) << 56);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace

std::uint64_t RedactionNoise::bits(std::uint64_t stream, std::int64_t i, std::int64_t j) const
{
    // Negative grid places pass as their two's-complement bit patterns, so they stay distinct from
    // positive ones.
    return sipHash(m_key, stream, std::uint64_t(i), std::uint64_t(j));
}

double RedactionNoise::normal(std::uint64_t stream, std::int64_t i, std::int64_t j) const
{
    // Box-Muller from the two halves; neither uniform is ever 0.
    const std::uint64_t r = bits(stream, i, j);
    // The half-step keeps u1 inside (0, 1); the smallest, 0.5 / 2^32, makes the radius about 6.76,
    // the largest magnitude the result can reach.
    const double u1 = (double(r >> 32) + 0.5) / 4294967296.0;
    const double u2 = (double(r & 0xFFFFFFFFu) + 0.5) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

} // namespace framelark
