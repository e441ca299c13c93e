#include "platform/OwnWindowsHider.h"

#include <QVariant>
#include <QWindow>

namespace framelark {

void OwnWindowsHider::keepInCaptures(QWindow *window)
{
    window->setProperty(keepInCapturesProperty, true);
}

} // namespace framelark
