#include "platform/OverlaySurface.h"

#include <algorithm>

namespace framelark {

OverlaySurface::Dimming::Dimming(const QColor &colour)
{
    // The server takes the colour premultiplied as dim() sends it, and
    // rounds the product of the pixel and the colour's complement to nearest.
    const unsigned alpha = unsigned(colour.alpha());
    const unsigned keep = 255u - alpha;
    const auto fill = [&](std::array<quint8, 256> &table, int from) {
        for (unsigned value = 0; value < 256; ++value) {
            const unsigned t = value * keep + 0x80;
            table[value] = quint8(std::min(255u, unsigned(from) * alpha / 255 + ((t + (t >> 8)) >> 8)));
        }
    };
    fill(m_red, colour.red());
    fill(m_green, colour.green());
    fill(m_blue, colour.blue());
}

} // namespace framelark
