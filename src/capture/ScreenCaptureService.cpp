/*
 * Takes one display picture. It looks up the screen and works out the native area to watch. When
 * asked, it hides this program's windows over that screen and waits for the windows they uncovered
 * to repaint. It then grabs the whole display, or only a part, through DisplayCapture.
 */
#include "capture/ScreenCaptureService.h"

#include "capture/CaptureError.h"
#include "capture/CaptureLogging.h"
#include "platform/OwnWindows.h"
#include "platform/OwnWindowsHider.h"

#include <QCoreApplication>

#include <memory>

namespace framelark {

ScreenCaptureService::ScreenCaptureService(DisplayCapture &capture, const Screens &screens, OwnWindows &ownWindows)
    : m_capture(capture)
    , m_screens(screens)
    , m_ownWindows(ownWindows)
{ }

QCoro::Task<QImage> ScreenCaptureService::captureDisplay(
    DisplayID displayID, bool excludingOwnApp, std::optional<QRect> part)
{
    const std::optional<ScreenInfo> screen = m_screens.screen(displayID);
    if (!screen)
        throw CaptureError::displayNotFound();
    // A part counts from the display's top-left corner, so part (10,20,100,50) on a display at
    // native (1920,0) is watched at (1930,20,100,50).
    const QRect nativeArea = part ? part->translated(screen->nativeGeometry.topLeft()) : screen->nativeGeometry;

    // X11 has no way to leave a program's windows out of a grab: ours over
    // the display are taken off the screen for the moment of the grab.
    std::unique_ptr<OwnWindowsHider> hider;
    if (excludingOwnApp) {
        qCDebug(lcScreenCapture, "Excluding app from capture: %s (PID: %d)",
            qUtf8Printable(QCoreApplication::applicationName()), int(QCoreApplication::applicationPid()));
        hider = m_ownWindows.hide(screen->logicalGeometry);
        // With nothing hidden there is nothing to repaint, so the grab starts at once.
        if (hider->hiddenCount() > 0) {
            QCoro::Task<bool> hiding = hider->gone(m_repaintTime, nativeArea);
            co_await hiding;
        }
    }
    QCoro::Task<std::optional<QImage>> grabbing
        = part ? m_capture.captureDisplayPart(displayID, *part) : m_capture.captureDisplay(displayID);
    std::optional<QImage> image = co_await grabbing;
    // Our windows come back as soon as the grab ends, before a missing image is turned into an
    // error.
    hider.reset();
    if (!image)
        throw CaptureError::displayNotFound();
    co_return *image;
}

} // namespace framelark
