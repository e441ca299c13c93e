#pragma once

#include "core/Geometry.h"
#include "editor/model/ObfuscateMode.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace framelark {

// A region blurred, pixelated or blacked out.
struct ObfuscateGeometry {
    QUuid id = QUuid::createUuid();
    Rect rect;
    ObfuscateMode mode = ObfuscateMode::blurSmooth;
    double intensity = 10; // blur radius or pixel size
    std::optional<std::uint64_t> seed; // secure blur and pixelation only
    bool operator==(const ObfuscateGeometry &) const = default;

    // The rectangle as stored, not normalised.
    Rect boundingRect() const { return rect; }
};

} // namespace framelark
