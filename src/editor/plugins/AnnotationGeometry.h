#pragma once

#include "editor/plugins/ArrowGeometry.h"
#include "editor/plugins/CounterGeometry.h"
#include "editor/plugins/EllipseGeometry.h"
#include "editor/plugins/HighlightGeometry.h"
#include "editor/plugins/LineGeometry.h"
#include "editor/plugins/ObfuscateGeometry.h"
#include "editor/plugins/RectangleGeometry.h"
#include "editor/plugins/SpotlightGeometry.h"

#include <variant>

namespace framelark {

// The shape a tool plug-in drew, one of eight kinds. Each has an id of its
// own, unrelated to the id of the plug-in annotation that holds it.
using AnnotationGeometry = std::variant<ArrowGeometry, CounterGeometry, EllipseGeometry, HighlightGeometry,
    LineGeometry, ObfuscateGeometry, RectangleGeometry, SpotlightGeometry>;

inline QUuid geometryId(const AnnotationGeometry &geometry)
{
    return std::visit([](const auto &g) { return g.id; }, geometry);
}

// The rectangle that encloses everything the geometry draws.
inline Rect boundingRect(const AnnotationGeometry &geometry)
{
    return std::visit([](const auto &g) { return g.boundingRect(); }, geometry);
}

} // namespace framelark
