#pragma once

#include "core/Geometry.h"

#include <QRect>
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

    // A box in a picture's pixels (top-left origin) as an observation's
    // normalised, bottom-left box.
    static Rect normalisedBox(const QRect &box, QSize pictureSize)
    {
        const Rect topDown {double(box.x()) / pictureSize.width(), double(box.y()) / pictureSize.height(),
            double(box.width()) / pictureSize.width(), double(box.height()) / pictureSize.height()};
        return flipY(topDown, 1.0);
    }
};

} // namespace framelark
