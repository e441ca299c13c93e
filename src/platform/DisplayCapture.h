#pragma once

#include "platform/PlatformIds.h"

#include <QImage>
#include <QRect>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// Grabs the pixels of a whole display. Runs its X requests on a worker of its
// own; awaited on the thread that made it.
class DisplayCapture
{
public:
    virtual ~DisplayCapture() = default;
    // The display's picture in native pixels, devicePixelRatio set to the
    // screen's ratio, without the cursor; none when no display has that id.
    virtual QCoro::Task<std::optional<QImage>> captureDisplay(DisplayID id) = 0;
    // Only `part` of the display's picture (native pixels from the display's
    // top-left corner, within the display): the pixels the whole picture
    // holds there, devicePixelRatio set likewise. Here cut from the whole
    // picture; a capture that can read less of the screen does.
    virtual QCoro::Task<std::optional<QImage>> captureDisplayPart(DisplayID id, QRect part)
    {
        QCoro::Task<std::optional<QImage>> capturing = captureDisplay(id);
        std::optional<QImage> picture = co_await capturing;
        if (picture) {
            const double ratio = picture->devicePixelRatio();
            picture = picture->copy(part);
            picture->setDevicePixelRatio(ratio);
        }
        co_return picture;
    }
    // A grab comes soon: whatever it needs is made ready meanwhile, without
    // waiting here.
    virtual void expectGrab() { }
    // The same for a grab of `part` of a display (as captureDisplayPart).
    virtual void expectGrabOfPart(DisplayID, QRect) { }
    // Each part is read as one moment of the screen, whatever draws
    // meanwhile, at the cost of other programs waiting while it is read (a
    // scrolling capture's frames of a page that scrolls all the while). A
    // capture that reads a part at once does so anyway.
    virtual void setPartsInOneMoment(bool) { }
};

} // namespace framelark
