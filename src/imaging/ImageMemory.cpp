#include "imaging/ImageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace framelark {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

struct Mapping {
    void *address = nullptr;
    std::size_t size = 0;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    ::munmap(mapping->address, mapping->size);
    delete mapping;
}

} // namespace

QImage allocateImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows start on 64-byte boundaries, so rows never share a cache line
    // between the threads that fill them.
    const std::size_t rowBytes = ((std::size_t(size.width()) * std::size_t(depth) / 8 + 63) / 64) * 64;
    if (rowBytes > std::size_t(std::numeric_limits<qsizetype>::max()) / std::size_t(size.height()))
        return {};
    const std::size_t bytes = rowBytes * std::size_t(size.height());
    if (bytes < hugePage) {
        QImage image(size, format);
        if (!image.isNull())
            image.fill(0);
        return image;
    }
    const std::size_t mapped = (bytes + hugePage - 1) / hugePage * hugePage;
    void *address = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
#ifdef MADV_HUGEPAGE
    ::madvise(address, mapped, MADV_HUGEPAGE);
#endif
    auto *mapping = new Mapping {address, mapped};
    // Fresh anonymous pages read as zero: the picture starts transparent.
    QImage image(
        static_cast<uchar *>(address), size.width(), size.height(), qsizetype(rowBytes), format, &unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

QImage subImageView(QImage &image, QRect rect)
{
    uchar *first
        = image.bits() + qsizetype(rect.y()) * image.bytesPerLine() + qsizetype(rect.x()) * (image.depth() / 8);
    return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

QImage constSubImageView(const QImage &image, QRect rect)
{
    const uchar *first
        = image.constBits() + qsizetype(rect.y()) * image.bytesPerLine() + qsizetype(rect.x()) * (image.depth() / 8);
    return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

} // namespace framelark
