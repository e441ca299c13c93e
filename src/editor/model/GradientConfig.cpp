/*
 * Spreads colours evenly into gradient stops and wraps them in a linear or radial gradient type.
 */
#include "editor/model/GradientConfig.h"

#include <algorithm>

namespace framelark {

namespace {

std::vector<GradientConfig::Stop> evenStops(const std::vector<Color> &colors)
{
    std::vector<GradientConfig::Stop> stops;
    stops.reserve(colors.size());
    // The divisor is at least 1, so a single colour sits at 0 with no division by zero. Three
    // colours land at 0, 0.5 and 1, and an empty list gives no stops.
    const double last = double(std::max<std::size_t>(colors.size(), 2) - 1);
    for (std::size_t i = 0; i < colors.size(); ++i)
        stops.push_back({colors[i], double(i) / last});
    return stops;
}

} // namespace

GradientConfig GradientConfig::linear(const std::vector<Color> &colors, double angle)
{
    return {GradientType::linear(angle), evenStops(colors)};
}

GradientConfig GradientConfig::radial(const std::vector<Color> &colors, Point center)
{
    return {GradientType::radial(center), evenStops(colors)};
}

} // namespace framelark
