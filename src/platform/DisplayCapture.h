#pragma once

#include "platform/PlatformIds.h"

#include <QImage>
#include <QRect>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// Grabs the pixels of a whole display. Runs its X requests on a worker of its
// own; awaited from the main thread.
class DisplayCapture
{
public:
    virtual ~DisplayCapture() = default;
    // The display's picture in native pixels, devicePixelRatio set to the
    // screen's ratio, without the cursor; none when no display has that id.
    virtual QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) = 0;
    // A grab comes soon: whatever it needs is made ready meanwhile, without
    // waiting here.
    virtual void expectGrab() { }
};

} // namespace framelark
