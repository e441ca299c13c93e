/*
 * Fills a 256-by-256 tile of premultiplied random colours once, from a fixed-seed xorshift, then
 * lays it source-over onto rows by picture position. Storing the noise and the kept share for
 * every byte lets apply run one multiply-add over all bytes alike.
 */
#include "imaging/NoiseOverlay.h"

#include "imaging/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace framelark {

namespace {

constexpr int tileSide = 256;

// a * b / 255, rounded; in 16 bits, so that loops of it vectorise.
inline std::uint16_t multiply255(std::uint16_t a, std::uint16_t b)
{
    // Worked: 128 * 128 gives t = 16512, and (16512 + 64) >> 8 = 64, the rounded 64.25; the
    // largest t, 255 * 255 + 128 = 65153, still fits 16 bits.
    const std::uint16_t t = std::uint16_t(a * b + 128);
    return std::uint16_t((t + (t >> 8)) >> 8);
}

} // namespace

NoiseOverlay::NoiseOverlay(double strength)
    : m_noise(std::size_t(tileSide) * tileSide * 4)
    , m_keep(m_noise.size())
{
    // A NaN or infinite strength counts as 0, which makes every alpha 0 and every keep 255, so
    // apply leaves pixels as they were.
    const double s = std::clamp(std::isfinite(strength) ? strength : 0.0, 0.0, 1.0);
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    for (std::size_t pixel = 0; pixel < std::size_t(tileSide) * tileSide; ++pixel) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const std::uint32_t random = std::uint32_t(state >> 16);
        const std::uint32_t alpha = std::uint32_t(std::lround(double(random >> 24) * s));
        // Scaling each component by alpha keeps it no larger than alpha, so noise plus the kept
        // part stays within a byte in apply.
        const std::uint32_t red = multiply255((random >> 16) & 0xFF, alpha);
        const std::uint32_t green = multiply255((random >> 8) & 0xFF, alpha);
        const std::uint32_t blue = multiply255(random & 0xFF, alpha);
        const std::uint32_t noise = (alpha << 24) | (red << 16) | (green << 8) | blue;
        // Bytes in memory order, as the pixels lie.
        std::memcpy(m_noise.data() + 4 * pixel, &noise, 4);
        std::fill_n(m_keep.data() + 4 * pixel, 4, std::uint8_t(255 - alpha));
    }
}

FRAMELARK_VECTOR_CLONES void NoiseOverlay::apply(std::uint32_t *pixels, int x, int y, int count) const
{
    const std::size_t rowStart = std::size_t(y & (tileSide - 1)) * tileSide * 4;
    auto *bytes = reinterpret_cast<std::uint8_t *>(pixels);
    while (count > 0) {
        // A run that does not wrap around the tile's edge.
        const int column = x & (tileSide - 1);
        const int run = std::min(count, tileSide - column);
        const std::uint8_t *noise = m_noise.data() + rowStart + std::size_t(column) * 4;
        const std::uint8_t *keep = m_keep.data() + rowStart + std::size_t(column) * 4;
        for (int i = 0; i < run * 4; ++i)
            bytes[i] = std::uint8_t(noise[i] + multiply255(bytes[i], keep[i]));
        bytes += std::size_t(run) * 4;
        x += run;
        count -= run;
    }
}

} // namespace framelark
