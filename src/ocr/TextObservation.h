#pragma once

#include "editor/model/Geometry.h"

#include <QString>
#include <QUuid>

namespace framelark {

// One recognised line of text.
struct TextObservation {
    // New for every observation: two recognitions of one picture share none.
    QUuid id;
    QString text;
    // 0 to 1.
    float confidence = 0;
    // The line's box normalised to the picture (0 to 1 on both axes), origin
    // at the picture's bottom-left corner, y growing upward.
    Rect boundingBox;

    bool operator==(const TextObservation &) const = default;
};

} // namespace framelark
