#pragma once

#include <cstdint>
#include <vector>

namespace framelark {

// A fixed pattern of random colours at a low opacity, laid over pixels to
// break up what a blur or a pixellation leaves smooth. Each colour component
// is uniform in 0...255 and the opacity is `strength` times a uniform random
// opacity. The pattern repeats every 256 pixels and is anchored to the
// picture's own coordinates, so a pixel always gets the same noise: the same
// document renders to the same pixels every time.
class NoiseOverlay
{
public:
    explicit NoiseOverlay(double strength);

    // Lays the noise over `count` premultiplied 32-bit pixels of row `y`,
    // the first of them at column `x`.
    void apply(std::uint32_t *pixels, int x, int y, int count) const;

private:
    // Per pixel, as four bytes each: the premultiplied noise, and how much of
    // the pixel underneath stays (255 - the noise's alpha) in every byte, so
    // that laying it over is the same sum for every byte.
    std::vector<std::uint8_t> m_noise;
    std::vector<std::uint8_t> m_keep;
};

} // namespace framelark
