#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <utility>

namespace framelark::bench {

// What a process holds of the machine's memory, in MiB, read from /proc.
// Memory at rest, the figure the benches hold against their targets, is the
// resident memory less what the process freed lazily (MADV_FREE): such pages
// stay counted as resident until the kernel needs them, and then it takes
// them without asking the process, at no cost to anyone.
struct MemoryFigures {
    double rss = 0;
    double anon = 0;
    double shmem = 0;
    double lazyFree = 0;
    // The most that was resident at once since the start (or the last reset
    // of the peak).
    double peak = 0;

    double atRest() const { return rss - lazyFree; }
};

namespace detail {

// Each of `fields` ("Rss:" and where its value goes) from a /proc file of
// "Name: value kB" lines, in MiB; 0 where missing.
inline void readKiBFields(const QString &path, std::initializer_list<std::pair<const char *, double *>> fields)
{
    for (const auto &[name, into] : fields)
        *into = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file of /proc has no size: it is read whole, not to its end.
    for (const QByteArray &line : file.readAll().split('\n'))
        for (const auto &[name, into] : fields)
            if (line.startsWith(name))
                *into = line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toDouble() / 1024;
}

} // namespace detail

// The figures of process `pid` (0 for this process); all 0 once it is gone.
// Resident and lazily freed memory come from one reading of smaps_rollup, so
// that memory at rest is one consistent figure; the rest from status.
inline MemoryFigures memoryOf(qint64 pid)
{
    const QString proc = pid > 0 ? QStringLiteral("/proc/%1/").arg(pid) : QStringLiteral("/proc/self/");
    MemoryFigures m;
    detail::readKiBFields(proc + QStringLiteral("smaps_rollup"), {{"Rss:", &m.rss}, {"LazyFree:", &m.lazyFree}});
    detail::readKiBFields(
        proc + QStringLiteral("status"), {{"RssAnon:", &m.anon}, {"RssShmem:", &m.shmem}, {"VmHWM:", &m.peak}});
    return m;
}

// Starts the peak of process `pid` (0 for this process) anew: the next
// figures' `peak` counts from now.
inline void resetPeak(qint64 pid)
{
    QFile clear(pid > 0 ? QStringLiteral("/proc/%1/clear_refs").arg(pid) : QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace framelark::bench
