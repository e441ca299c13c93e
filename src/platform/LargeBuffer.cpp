/*
 * Gives large pictures memory in whole 2 MiB blocks aligned to 2 MiB and advised for huge pages;
 * smaller requests take plain malloc.
 */
#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace framelark {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

} // namespace

void *allocateLargeBuffer(std::size_t size)
{
    // Asking for at least one byte keeps null meaning only that memory ran out, since malloc(0)
    // may give null.
    if (size < hugePage)
        return std::malloc(std::max<std::size_t>(size, 1));
    // aligned_alloc takes only multiples of the alignment: 3 MiB becomes 4 MiB.
    const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    void *data = std::aligned_alloc(hugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return data;
}

QImage allocateLargeImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const QImage probe(1, 1, format);
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * probe.depth() + 31) / 32) * 4;
    void *data = allocateLargeBuffer(std::size_t(bytesPerLine) * std::size_t(size.height()));
    if (!data)
        return {};
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), bytesPerLine, format, std::free, data);
}

} // namespace framelark
