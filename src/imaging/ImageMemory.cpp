#include "imaging/ImageMemory.h"

#include "imaging/ParallelRows.h"

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace framelark {

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
constexpr std::size_t smallestMapping = std::size_t(256) << 10;

void unmapPicture(void *info);

} // namespace

LargeMapping mapLarge(std::size_t bytes)
{
    const std::size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
    void *raw = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return {};
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + hugePage - 1) / hugePage * hugePage;
    if (aligned > begin)
        ::munmap(raw, aligned - begin);
    const std::uintptr_t tail = aligned + size;
    if (begin + size + hugePage > tail)
        ::munmap(reinterpret_cast<void *>(tail), begin + size + hugePage - tail);
    void *address = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    // Advice only: without transparent huge pages the memory is still good.
    ::madvise(address, size, MADV_HUGEPAGE);
#endif
    return {address, size};
}

namespace {

// Reads a byte of each page. Where the system runs in a virtual machine
// that keeps page tables of its own for the process (this machine kind), a
// page the kernel has provided still costs its first access through the
// process's mapping (15-20 us a page under load, 50-130 ms for a 15 MB
// window): the first reader pays it, and whoever writes the memory next
// finds it ready. No byte changes.
void touchPages(const void *address, std::size_t bytes)
{
    const auto *at = static_cast<const volatile unsigned char *>(address);
    unsigned char seen = 0;
    for (std::size_t offset = 0; offset < bytes; offset += 4096)
        seen ^= at[offset];
    (void)seen;
}

} // namespace

void populatePages(void *address, std::size_t bytes)
{
    if (::madvise(address, bytes, MADV_POPULATE_WRITE) == 0) {
        touchPages(address, bytes);
        return;
    }
    for (std::size_t at = 0; at < bytes; at += 4096)
        static_cast<volatile char *>(address)[at] = 0;
}

namespace {

// `populate` over the memory in pieces of whole huge pages, so that no two
// threads fault in the same one.
void inParallel(void *address, std::size_t bytes, void (*populate)(void *, std::size_t))
{
    const std::size_t pages = (bytes + hugePage - 1) / hugePage;
    if (pages > std::size_t(std::numeric_limits<int>::max())) {
        populate(address, bytes);
        return;
    }
    parallelRows(int(pages), 1, [address, bytes, populate](int begin, int end) {
        const std::size_t from = std::size_t(begin) * hugePage;
        const std::size_t to = std::min(std::size_t(end) * hugePage, bytes);
        populate(static_cast<char *>(address) + from, to - from);
    });
}

} // namespace

void populatePagesInParallel(void *address, std::size_t bytes)
{
    inParallel(address, bytes, &populatePages);
}

void bringInPagesInParallel(void *address, std::size_t bytes)
{
    inParallel(address, bytes, [](void *piece, std::size_t pieceBytes) {
        // The pages as they are, made writable; no byte of them changes.
        if (::madvise(piece, pieceBytes, MADV_POPULATE_WRITE) == 0)
            touchPages(piece, pieceBytes);
    });
}

namespace {

void unmapPicture(void *info)
{
    auto *mapping = static_cast<LargeMapping *>(info);
    ::munmap(mapping->address, mapping->size);
    delete mapping;
}

// A mapping of its own of whole small pages, holding `bytes`.
LargeMapping mapPages(std::size_t bytes)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t size = (bytes + page - 1) / page * page;
    void *address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return {};
    return {address, size};
}

// A picture with rows of `rowBytes`, in a mapping of its own from a quarter
// of a megabyte on (of huge pages when `hugePages`); small ones from the
// heap, zeroed when `zeroed`.
QImage imageInMemory(QSize size, QImage::Format format, std::size_t rowBytes, bool zeroed, bool hugePages = true)
{
    if (rowBytes > std::size_t(std::numeric_limits<qsizetype>::max()) / std::size_t(size.height()))
        return {};
    const std::size_t bytes = rowBytes * std::size_t(size.height());
    if (bytes < smallestMapping) {
        QImage image(size, format);
        if (zeroed && !image.isNull())
            image.fill(0);
        return image;
    }
    const LargeMapping mapped = hugePages ? mapLarge(bytes) : mapPages(bytes);
    if (!mapped.address)
        return {};
    auto *mapping = new LargeMapping(mapped);
    QImage image(static_cast<uchar *>(mapped.address), size.width(), size.height(), qsizetype(rowBytes), format,
        &unmapPicture, mapping);
    if (image.isNull())
        unmapPicture(mapping);
    return image;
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
    return imageInMemory(size, format, rowBytes, true);
}

QImage allocatePackedImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return imageInMemory(size, format, (std::size_t(size.width()) * std::size_t(depth) + 7) / 8, false);
}

QImage allocateImageInSmallPages(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return imageInMemory(size, format, (std::size_t(size.width()) * std::size_t(depth) + 7) / 8, false, false);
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

bool ownPixels(QImage &image)
{
    if (image.isNull() || image.isDetached())
        return true;
    QImage own = image.copy();
    if (own.isNull())
        return false;
    image = std::move(own);
    return true;
}

ScratchBuffer::ScratchBuffer(std::size_t bytes)
{
    if (bytes >= smallestMapping) {
        const LargeMapping mapped = mapLarge(bytes);
        if (!mapped.address)
            throw std::bad_alloc();
        m_data = mapped.address;
        m_mapped = mapped.size;
        return;
    }
    m_data = std::malloc(bytes > 0 ? bytes : 1);
    if (!m_data)
        throw std::bad_alloc();
    m_heapBytes = bytes;
}

void ScratchBuffer::grow(std::size_t bytes)
{
    if (m_mapped > 0) {
        if (bytes <= m_mapped)
            return;
        const std::size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
        void *moved = ::mremap(m_data, m_mapped, size, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(moved, size, MADV_HUGEPAGE);
#endif
        m_data = moved;
        m_mapped = size;
        return;
    }
    if (bytes <= m_heapBytes)
        return;
    ScratchBuffer larger(bytes);
    std::memcpy(larger.m_data, m_data, m_heapBytes);
    *this = std::move(larger);
}

ScratchBuffer::~ScratchBuffer()
{
    release();
}

ScratchBuffer::ScratchBuffer(ScratchBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_mapped(std::exchange(other.m_mapped, 0))
    , m_heapBytes(std::exchange(other.m_heapBytes, 0))
{ }

ScratchBuffer &ScratchBuffer::operator=(ScratchBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_heapBytes = std::exchange(other.m_heapBytes, 0);
    }
    return *this;
}

void ScratchBuffer::release()
{
    if (m_mapped > 0)
        ::munmap(m_data, m_mapped);
    else
        std::free(m_data);
    m_data = nullptr;
    m_mapped = 0;
    m_heapBytes = 0;
}

} // namespace framelark
