#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>

namespace framelark {

// Caps the process's address space at `headroom` bytes above what it maps
// now, for as long as it lives: an allocation past that fails at once
// instead of being granted and touched.
class AddressSpaceCap
{
public:
    explicit AddressSpaceCap(std::size_t headroom)
    {
        getrlimit(RLIMIT_AS, &m_before);
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) {
                const std::size_t mapped = line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
                rlimit capped = m_before;
                capped.rlim_cur = std::min<rlim_t>(m_before.rlim_cur, mapped + headroom);
                m_capped = setrlimit(RLIMIT_AS, &capped) == 0;
            }
    }
    ~AddressSpaceCap()
    {
        if (m_capped)
            setrlimit(RLIMIT_AS, &m_before);
    }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
    rlimit m_before {};
    bool m_capped = false;
};

} // namespace framelark
