#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPalette>
#include <QString>

#include <QEventLoop>

#include <qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace framelark::test {

// The private temporary folder of this test run (HOME and XDG folders live
// inside it).
QString testTempDir();

// Where a test writes a picture for a person to look at: the folder named by
// FRAMELARK_SHOT_DIR, else the test's temporary folder.
QString shotPath(const QString &fileName);

// The desktop's dark look (Fusion with a dark palette), for pictures taken
// on a dark theme; light() is Fusion's own light palette.
struct Theme {
    static void dark();
    static void light();
};

// The file's permission bits, as `chmod` would set them (0600 and so on).
unsigned permissionsOf(const QString &path);

// A bound on a wait, in milliseconds, as this build needs it: the given
// time, stretched by FRAMELARK_TEST_TIME_SCALE where the build runs the same
// work slower (the sanitized build sets it).
int scaledMs(int ms);

// Spins the event loop until the condition holds or the time (stretched as
// scaledMs does) runs out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

namespace detail {

// QCoro::waitFor never returns when the task throws; this rethrows instead.
template<typename T>
QCoro::Task<void> finish(
    QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs a coroutine to completion on the main thread's event loop; what it
// throws is thrown here.
template<typename T> T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::finish(std::move(task), result, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner
        = [](QCoro::Task<void> task, std::exception_ptr &error, bool &done, QEventLoop &loop) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }(std::move(task), error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace framelark::test
