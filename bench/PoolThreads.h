#pragma once

#include <QThreadPool>

namespace framelark::bench {

// The shared pool limited to one thread while it lives, or left as the
// program has it.
class PoolThreads
{
public:
    explicit PoolThreads(bool single)
        : m_before(QThreadPool::globalInstance()->maxThreadCount())
    {
        if (single)
            QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_before); }
    PoolThreads(const PoolThreads &) = delete;
    PoolThreads &operator=(const PoolThreads &) = delete;

private:
    int m_before;
};

} // namespace framelark::bench
