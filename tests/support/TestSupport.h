#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <qcorotask.h>

#include <functional>

namespace framelark::test {

// The private temporary folder of this test run (HOME and XDG folders live
// inside it).
QString testTempDir();

// Spins the event loop until the condition holds or the time runs out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Runs a coroutine to completion on the main thread's event loop.
template<typename T> T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace framelark::test
