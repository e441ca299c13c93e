#pragma once

#include "core/Geometry.h"
#include "ocr/RedactionRegion.h"
#include "ocr/TextObservation.h"

#include <QList>

namespace framelark {

// Finds the recognised lines that hold personal data.
class PiiDetectionServiceProtocol
{
public:
    virtual ~PiiDetectionServiceProtocol() = default;

    // One region per line with personal data, in the order of the lines;
    // rectangles in the units of `imageSize`. Throws PlatformError when a
    // kind of data can't be looked for: no line is passed over in silence.
    virtual QList<RedactionRegion> detectPII(const QList<TextObservation> &observations, Size imageSize) const = 0;
};

} // namespace framelark
