#pragma once

#include "core/Color.h"
#include "core/Geometry.h"

#include <QImage>

namespace framelark {

// The screenshot layer of a document.
struct ImageState {
    QImage image; // the bitmap, shared between document values
    AffineTransform transform;
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::white();

    // The bitmap compares by identity, not by pixels: two documents holding
    // separately loaded copies of the same picture are different documents.
    bool operator==(const ImageState &other) const
    {
        return image.cacheKey() == other.image.cacheKey() && transform == other.transform
            && cornerRadius == other.cornerRadius && borderWidth == other.borderWidth
            && borderColor == other.borderColor;
    }
};

} // namespace framelark
