#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace framelark::bench {

// How long the main thread takes to answer a question asked from another
// thread every millisecond, one at a time. The main thread sleeps between
// questions as it does between input events: a timer of its own that ran
// every millisecond would keep it busy, and on a loaded machine the
// scheduler then makes it wait its turn among the busy threads, so that the
// watch would measure itself.
class StallWatch
{
public:
    // A wait longer than a frame is a stall the user sees.
    static constexpr double frameMs = 16;

    StallWatch()
    {
        m_clock.start();
        pthread_getcpuclockid(pthread_self(), &m_mainCpuClock);
        m_asker = std::thread([this] { ask(); });
    }
    ~StallWatch() { stop(); }
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    // Ends the watch; a question still unanswered counts up to now.
    void stop()
    {
        if (m_stopped)
            return;
        m_asking = false;
        m_asker.join();
        if (m_waiting)
            answer(m_askedAt, m_askedWorked);
        m_stopped = true;
    }
    double longest() const { return m_longest; }
    double longestWork() const { return m_longestWork; }
    double stalled() const { return m_stalled; }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

private:
    // On the asking thread.
    void ask()
    {
        while (m_asking) {
            if (!m_waiting.exchange(true)) {
                const qint64 asked = m_clock.nsecsElapsed();
                m_askedAt = asked;
                const qint64 workedBefore = cpuTimeNs(m_mainCpuClock);
                m_askedWorked = workedBefore;
                QMetaObject::invokeMethod(
                    &m_answers, [this, asked, workedBefore] { answer(asked, workedBefore); }, Qt::QueuedConnection);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // On the main thread. `workedBefore`: the main thread's processor time
    // when the question was asked. What it spent from then to the answer is
    // its own work in the wait; the rest of the wait it waited for a core.
    // (Counted from the answer before, the time the asking thread itself
    // waited for a core would count as the main thread's work.)
    void answer(qint64 asked, qint64 workedBefore)
    {
        if (m_stopped)
            return;
        const double waited = double(m_clock.nsecsElapsed() - asked) / 1e6;
        m_longest = std::max(m_longest, waited);
        if (waited > frameMs)
            m_stalled += waited;
        const qint64 worked = threadTimeNs();
        m_longestWork = std::max(m_longestWork, double(worked - std::max(workedBefore, m_lastWorked)) / 1e6);
        m_lastWorked = worked;
        m_waiting = false;
    }

    QElapsedTimer m_clock;
    // Answers still on their way when the watch ends go with it.
    QObject m_answers;
    std::atomic<bool> m_asking = true;
    std::atomic<bool> m_waiting = false;
    std::atomic<qint64> m_askedAt = 0;
    std::atomic<qint64> m_askedWorked = 0;
    bool m_stopped = false;
    double m_longest = 0;
    double m_stalled = 0;
    // Set on the main thread, where the watch is made.
    qint64 m_lastWorked = threadTimeNs();
    double m_longestWork = 0;
    std::thread m_asker;

    // The main thread's processor clock, read from the asking thread.
    clockid_t m_mainCpuClock = CLOCK_THREAD_CPUTIME_ID;

    static qint64 cpuTimeNs(clockid_t clock)
    {
        timespec spent {};
        clock_gettime(clock, &spent);
        return qint64(spent.tv_sec) * 1000000000 + spent.tv_nsec;
    }
    // The processor time the calling thread has spent.
    static qint64 threadTimeNs() { return cpuTimeNs(CLOCK_THREAD_CPUTIME_ID); }
};

} // namespace framelark::bench
