#pragma once

#include <QByteArray>
#include <QFile>

namespace framelark::test {

// Resident memory of this process that no file holds (its heaps and mappings
// of its own, not the libraries' pages), in MiB.
inline double anonymousResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace framelark::test
