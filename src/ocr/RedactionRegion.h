#pragma once

#include "core/Geometry.h"
#include "ocr/PiiType.h"

#include <QString>
#include <QUuid>

namespace framelark {

// One area of a picture to redact: a whole recognised line that holds
// personal data, or a part of one that stands apart (a cell of a table's
// row).
struct RedactionRegion {
    QUuid id;
    PiiType piiType = PiiType::email;
    // The line's box in the units of the image size given to the detection
    // (the picture's pixels for the editor), top-left origin.
    Rect rect;
    // The whole line's text, not only the part that matched.
    QString matchedText;

    bool operator==(const RedactionRegion &) const = default;
};

} // namespace framelark
