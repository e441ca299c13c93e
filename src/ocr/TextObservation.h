#pragma once

#include "core/Geometry.h"

#include <QList>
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

    // A word of the line and where it lies across the picture, normalised
    // as the box is (0 to 1 of the picture's width).
    struct Word {
        QString text;
        double left = 0;
        double right = 0;

        bool operator==(const Word &) const = default;
    };
    // The line's words left to right; empty where the reader did not tell
    // them apart.
    QList<Word> words;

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
