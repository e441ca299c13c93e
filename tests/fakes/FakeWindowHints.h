/*
 * Records each desktop request in call order for a test to check; keyboardHolder reports whatever
 * window id the test set in `holder`.
 */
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
    quint32 keyboardHolder() override { return holder; }
    void keyboardBack(quint32 window, quint32) override { keyboardGivenBack.append(window); }

    // QPointer entries turn null once their window is destroyed.
    QList<QPointer<QWindow>> keptOutOfTaskbar;
    QList<QRect> redrawn;
    quint32 holder = 0;
    QList<quint32> keyboardGivenBack;
};

} // namespace framelark
