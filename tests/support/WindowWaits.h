#pragma once

#include "support/TestSupport.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace framelark::test {

// Qt Test's waits for a window to be shown, or to take the keyboard, with
// their bound stretched as scaledMs does.
inline bool windowExposed(QWidget *window, int timeoutMs = 5000)
{
    return QTest::qWaitForWindowExposed(window, scaledMs(timeoutMs));
}

inline bool windowExposed(QWindow *window, int timeoutMs = 5000)
{
    return QTest::qWaitForWindowExposed(window, scaledMs(timeoutMs));
}

inline bool windowActive(QWidget *window, int timeoutMs = 5000)
{
    return QTest::qWaitForWindowActive(window, scaledMs(timeoutMs));
}

inline bool windowActive(QWindow *window, int timeoutMs = 5000)
{
    return QTest::qWaitForWindowActive(window, scaledMs(timeoutMs));
}

} // namespace framelark::test
