#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace framelark::test {

namespace detail {

// The value of the line `name` ("RssAnon:") of a /proc file of
// "Name: value kB" lines, in MiB; 0 when it is missing.
inline double procFieldMiB(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace detail

// Resident memory of this process that no file holds (its heaps and mappings
// of its own, not the libraries' pages), in MiB.
inline double anonymousResidentMiB()
{
    return detail::procFieldMiB(QStringLiteral("/proc/self/status"), "RssAnon:");
}

// Memory of this process given back lazily (MADV_FREE) whose pages the
// system has not taken yet, in MiB.
inline double lazilyFreedMiB()
{
    return detail::procFieldMiB(QStringLiteral("/proc/self/smaps_rollup"), "LazyFree:");
}

} // namespace framelark::test
