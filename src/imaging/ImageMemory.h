#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

namespace framelark {

// A mapping of its own of at least `bytes`, rounded up to whole huge pages
// and starting on a huge-page boundary (which the kernel does not promise by
// itself), with huge pages asked for; fresh pages read as zero. A null
// address when it cannot be had. Give it back with munmap(address, size).
struct LargeMapping {
    void *address = nullptr;
    std::size_t size = 0;
};
LargeMapping mapLarge(std::size_t bytes);

// Has the kernel provide every page of the writable memory at `address` now,
// in one call where it offers that, else by writing one byte a page (the
// memory's contents may change: call it on memory not yet in use).
void populatePages(void *address, std::size_t bytes);
// The same in pieces, side by side on the cores the process may use, for
// memory someone is waiting for. Taken again after a rest, fresh pages are
// dear where the system runs in a virtual machine that hands free memory back
// to its host: the host must find each huge page anew (a screen's 34 MiB,
// 40-55 ms in one thread here), and it serves several cores at once.
void populatePagesInParallel(void *address, std::size_t bytes);
// The same without ever writing the memory, for memory a picture may be
// written into meanwhile: where the kernel cannot provide pages in one call
// it does nothing, and the pages come as the picture is written. It reads
// the memory: it must stay mapped until this returns.
void bringInPagesInParallel(void *address, std::size_t bytes);

// A new picture, every pixel transparent (zero). One of a quarter of a
// megabyte or more gets a mapping of its own that the kernel may back with
// huge pages and that is unmapped when the last copy goes: on these machines
// the first touch of fresh 4 KiB pages costs more than drawing the picture,
// and a picture freed to the heap would not be given back. A null picture when the memory cannot be had or
// the size is empty.
QImage allocateImage(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
// The same memory for a picture whose rows follow each other with no gap
// between them (as the X server sends pixels), its pixels left undefined.
QImage allocatePackedImage(QSize size, QImage::Format format);

// The same (packed rows, pixels undefined) in whole small pages rather than
// huge ones, so that a picture of a few hundred kilobytes holds no more than
// it needs: for the many mid-sized pictures a long-lived owner keeps among
// others and lets go all at once (a scrolling capture's strips), which from
// the heap would stay in a worker thread's heap after they go.
QImage allocateImageInSmallPages(QSize size, QImage::Format format);

// A picture sharing the pixels of `rect` inside `image`, without a copy. It
// stays valid while `image` lives and is not changed; writing to it writes
// into `image` (which must then not be shared: detach it first). `rect` must
// lie inside `image`.
QImage subImageView(QImage &image, QRect rect);
QImage constSubImageView(const QImage &image, QRect rect);

// Gives `image` pixels of its own when it shares them with another picture,
// before threads write its rows: each of them would otherwise detach it on
// its own, and rows would land in copies nobody keeps. False, with `image`
// as it was, when the memory cannot be had.
bool ownPixels(QImage &image);

// Working memory of a filter for one call, its contents undefined. From a
// quarter of a megabyte on it is a mapping of its own, as for pictures:
// the allocator would otherwise give such blocks back after every call and
// each call would touch fresh pages again.
class ScratchBuffer
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit ScratchBuffer(std::size_t bytes);
    ~ScratchBuffer();
    ScratchBuffer(ScratchBuffer &&other) noexcept;
    ScratchBuffer &operator=(ScratchBuffer &&other) noexcept;
    ScratchBuffer(const ScratchBuffer &) = delete;
    ScratchBuffer &operator=(const ScratchBuffer &) = delete;

    void *data() const { return m_data; }
    // Makes room for at least `bytes`, keeping what the buffer holds (its
    // memory may move: data() changes). A mapping grows in place or moves
    // without a copy. Throws std::bad_alloc, the buffer as it was, when the
    // memory cannot be had.
    void grow(std::size_t bytes);

private:
    void release();

    void *m_data = nullptr;
    std::size_t m_mapped = 0; // 0 when the memory came from the heap
    std::size_t m_heapBytes = 0;
};

} // namespace framelark
