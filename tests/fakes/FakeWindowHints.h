#pragma once

#include "platform/WindowHints.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWindow>

namespace framelark {

// Notes what was asked of the desktop.
class FakeWindowHints : public WindowHints
{
public:
    void keepOutOfTaskbar(QWindow *window) override { keptOutOfTaskbar.append(window); }
    void redrawDesktop(const QRect &area, qreal) override { redrawn.append(area); }

    QList<QPointer<QWindow>> keptOutOfTaskbar;
    QList<QRect> redrawn;
};

} // namespace framelark
