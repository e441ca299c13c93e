/*
 * Builds modified copies of an effect region. Each style builder checks the region's type, returns
 * the region unchanged when the field belongs to another type, and otherwise copies the region and
 * sets one field. scaled and normalized prepare a region for drawing, and freshSeed supplies the
 * jitter seed that withMode installs for secure blur and pixelation.
 */
#include "editor/model/EffectAnnotation.h"

#include "core/Clamping.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace framelark {

std::uint64_t EffectAnnotation::freshSeed()
{
    std::uint64_t seed = 0;
    // A draw of 0 is repeated, so the loop almost always runs only once.
    while (seed == 0)
        seed = QRandomGenerator::system()->generate64();
    return seed;
}

EffectAnnotation EffectAnnotation::withMode(ObfuscateMode mode) const
{
    if (effectType != EffectType::obfuscate)
        return *this;
    EffectAnnotation copy = *this;
    copy.style.mode = mode;
    // The new mode is not compared with the old one, so choosing the same mode again still draws a
    // new seed.
    if (mode == ObfuscateMode::blurSecure || mode == ObfuscateMode::pixelate)
        copy.style.seed = freshSeed();
    return copy;
}

EffectAnnotation EffectAnnotation::withIntensity(double value) const
{
    if (effectType != EffectType::obfuscate)
        return *this;
    EffectAnnotation copy = *this;
    // Negative and non-finite values are stored as given; normalized later raises a finite one to
    // its mode's lower bound.
    copy.style.intensity = value;
    return copy;
}

EffectAnnotation EffectAnnotation::withHighlightColor(const Color &color) const
{
    if (effectType != EffectType::highlight)
        return *this;
    EffectAnnotation copy = *this;
    copy.style.highlightColor = color;
    return copy;
}

EffectAnnotation EffectAnnotation::withHighlightOpacity(double value) const
{
    if (effectType != EffectType::highlight)
        return *this;
    EffectAnnotation copy = *this;
    // Stored without any range check.
    copy.style.highlightOpacity = value;
    return copy;
}

EffectAnnotation EffectAnnotation::withDimmingOpacity(double value) const
{
    if (effectType != EffectType::spotlight)
        return *this;
    EffectAnnotation copy = *this;
    // For example, 0.95 is stored as 0.9 and 0.2 as 0.5.
    copy.style.dimmingOpacity = clamped(value, 0.5, 0.9);
    return copy;
}

EffectAnnotation EffectAnnotation::withCornerRadius(double value) const
{
    if (effectType != EffectType::spotlight)
        return *this;
    EffectAnnotation copy = *this;
    // For example, 45 becomes 30 and -5 becomes 0.
    copy.style.cornerRadius = clamped(value, 0, 30);
    return copy;
}

EffectAnnotation EffectAnnotation::scaled(double factor) const
{
    EffectAnnotation copy = *this;
    // Origin and size both scale, so the region keeps its place on the scaled screenshot: at
    // factor 2, {10,20,30,40} becomes {20,40,60,80}.
    copy.rect = {rect.x * factor, rect.y * factor, rect.width * factor, rect.height * factor};
    // A blackout's intensity is no length: it has none to scale.
    if (style.intensity && style.mode != ObfuscateMode::blackout)
        copy.style.intensity = *style.intensity * factor;
    // An absent radius stays absent, so the tool's default still applies to it.
    if (style.cornerRadius)
        copy.style.cornerRadius = *style.cornerRadius * factor;
    return copy;
}

EffectAnnotation EffectAnnotation::normalized() const
{
    EffectAnnotation copy = *this;
    copy.rect = rect.normalized();
    if (effectType == EffectType::obfuscate && style.mode && style.intensity && std::isfinite(*style.intensity))
        copy.style.intensity = std::max(*style.intensity, intensityRange(*style.mode).lower);
    return copy;
}

} // namespace framelark
