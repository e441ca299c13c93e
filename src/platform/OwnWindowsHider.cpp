/*
 * Sets and reads the dynamic window properties that hiders honour and set.
 */
#include "platform/OwnWindowsHider.h"

#include <QVariant>
#include <QWindow>

namespace framelark {

void OwnWindowsHider::keepInCaptures(QWindow *window)
{
    window->setProperty(keepInCapturesProperty, true);
}

bool OwnWindowsHider::isHiddenForCapture(const QWindow *window)
{
    // A null window counts as not hidden.
    return window && window->property(hiddenForCaptureProperty).toBool();
}

} // namespace framelark
