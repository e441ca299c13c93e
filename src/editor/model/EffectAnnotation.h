#pragma once

#include "core/Geometry.h"
#include "core/With.h"
#include "editor/model/EffectStyleProperties.h"
#include "editor/model/EffectType.h"

#include <QUuid>

#include <cstdint>

namespace framelark {

// A rectangular region of the screenshot that is obscured, highlighted or
// spotlighted. The builders keep id, rect and type, change only the style
// fields that belong to the region's type, and return an unchanged copy for a
// region of another type.
struct EffectAnnotation {
    QUuid id = QUuid::createUuid();
    Rect rect; // image coordinates
    EffectType effectType = EffectType::obfuscate;
    EffectStyleProperties style;

    bool operator==(const EffectAnnotation &) const = default;

    EffectAnnotation translated(double dx, double dy) const
    {
        return with(*this, &EffectAnnotation::rect, rect.translated(dx, dy));
    }

    // Secure blur and pixelation draw a fresh seed on every call, so a region
    // switched to them never shares its jitter with another; the other modes
    // keep whatever seed the region has.
    EffectAnnotation withMode(ObfuscateMode mode) const;
    EffectAnnotation withIntensity(double value) const; // not clamped
    EffectAnnotation withHighlightColor(const Color &color) const;
    EffectAnnotation withHighlightOpacity(double value) const; // not clamped
    EffectAnnotation withDimmingOpacity(double value) const; // clamped to 0.5...0.9
    EffectAnnotation withCornerRadius(double value) const; // clamped to 0...30

    // The region as it applies to the screenshot shown at `factor` times its
    // pixel size: the rectangle and every length in the style (blur radius,
    // pixel size, corner radius) scaled; opacities, colours and the seed kept.
    EffectAnnotation scaled(double factor) const;

    // The region as it is drawn: a rectangle of width and height that are
    // not negative, and an obscuring strength no weaker than the least its
    // mode offers (a blur of 0.001 would hide nothing). Everything else as
    // it is.
    EffectAnnotation normalized() const;

    // A seed for the jitter of secure blur and pixelation, from the system's
    // random source. Never 0, so that a stored seed is never mistaken for an
    // unset one.
    static std::uint64_t freshSeed();
};

// The selection of an effect region: its id only, as the effect tools keep
// the drag of a region themselves.
struct EffectSelection {
    QUuid id;
    bool operator==(const EffectSelection &) const = default;
};

} // namespace framelark
