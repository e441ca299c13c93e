#pragma once

#include "core/Color.h"
#include "core/Geometry.h"

#include <QUuid>

namespace framelark {

// A region tinted with a translucent colour.
struct HighlightGeometry {
    QUuid id = QUuid::createUuid();
    Rect rect;
    Color color = Color::systemYellow();
    double opacity = 0.35;

    bool operator==(const HighlightGeometry &) const = default;

    // The rectangle as stored, not normalised.
    Rect boundingRect() const { return rect; }
};

} // namespace framelark
