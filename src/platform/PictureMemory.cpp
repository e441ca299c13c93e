#include "platform/PictureMemory.h"

#include "imaging/ImageMemory.h"

#include <sys/mman.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace framelark {

namespace {

constexpr size_t hugePage = size_t(2) << 20;

size_t roundUp(size_t value, size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// Whether the memory at `address` may be made of huge pages. The kernel's
// background thread gathers small pages of memory that may into huge ones
// (where a huge page could not be had when they were first written, or where
// the system took some and they came back small), and copies pages given
// back lazily into memory of the process's own as it does: a block given
// back lazily is kept out of its way, or up to its whole size would count
// again as memory held at rest.
void allowHugePages(void *address, size_t size, bool allow)
{
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    ::madvise(address, size, allow ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
    (void)address;
    (void)size;
    (void)allow;
#endif
}

} // namespace

struct PictureMemory::Block {
    void *address = nullptr;
    size_t size = 0;
    std::shared_ptr<PictureMemory> owner;

    // Unmaps the block and deletes it.
    static void free(Block *block);
};

struct PictureMemory::Private {
    mutable std::mutex mutex;
    // One block, the last one freed, while grabs follow each other.
    Block *kept = nullptr;
    bool keeping = false;
    // One block given back lazily, its pages the system's to take; and
    // whether a block freed while nothing is kept may take its place.
    Block *lazy = nullptr;
    bool lazily = false;
    // The block set aside whose pages are yet to come in, and the one whose
    // pages are coming in.
    Block *unpopulated = nullptr;
    Block *populating = nullptr;
    std::condition_variable populated;
    std::function<void()> onKept;

    // Under the lock: waits until no pages of `block` are coming in, and
    // none will.
    void settle(std::unique_lock<std::mutex> &lock, const Block *block)
    {
        if (unpopulated == block)
            unpopulated = nullptr;
        populated.wait(lock, [&] { return populating != block; });
    }

    // Unmaps the block and deletes it, once its pages no longer come in.
    void dispose(Block *block)
    {
        if (!block)
            return;
        {
            std::unique_lock lock(mutex);
            settle(lock, block);
        }
        Block::free(block);
    }

    // Gives `block`'s pages back lazily and keeps it in place of the lazy
    // block when it is the larger: the block left to unmap. Its pages go
    // before anyone else may see it, so that no picture is ever written into
    // a block whose pages are being given back.
    Block *keepLazily(Block *block)
    {
        {
            std::unique_lock lock(mutex);
            settle(lock, block);
        }
        allowHugePages(block->address, block->size, false);
        if (::madvise(block->address, block->size, MADV_FREE) != 0)
            return block;
        std::lock_guard lock(mutex);
        if (lazy && lazy->size >= block->size)
            return block;
        return std::exchange(lazy, block);
    }

    // Under the lock: the lazy block when it holds `needed` bytes (it is no
    // longer lazy then); else none, and the lazy block, too small to serve,
    // goes to `unneeded`.
    Block *takeLazy(size_t needed, Block *&unneeded)
    {
        if (lazy && lazy->size >= needed) {
            allowHugePages(lazy->address, lazy->size, true);
            return std::exchange(lazy, nullptr);
        }
        unneeded = std::exchange(lazy, nullptr);
        return nullptr;
    }
};

void PictureMemory::Block::free(Block *block)
{
    if (!block)
        return;
    munmap(block->address, block->size);
    delete block;
}

std::shared_ptr<PictureMemory> PictureMemory::create()
{
    return std::shared_ptr<PictureMemory>(new PictureMemory);
}

PictureMemory::PictureMemory()
    : m_private(std::make_unique<Private>())
{ }

PictureMemory::~PictureMemory()
{
    // Pictures hold the pool while they live, so none is left here but the
    // kept and the lazy block.
    Block::free(m_private->kept);
    Block::free(m_private->lazy);
}

QImage PictureMemory::picture(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const size_t stride = size_t(size.width()) * 4;
    const size_t needed = roundUp(stride * size_t(size.height()), hugePage);
    Block *block = nullptr;
    Block *unneeded = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = true;
        // A lazy block's pages that the system took come back as the
        // picture is written.
        if (m_private->kept && m_private->kept->size >= needed)
            block = std::exchange(m_private->kept, nullptr);
        else
            block = m_private->takeLazy(needed, unneeded);
    }
    m_private->dispose(unneeded);
    if (!block) {
        void *address = mapLarge(needed).address;
        if (!address)
            return {};
        block = new Block {address, needed, {}};
    }
    block->owner = shared_from_this();
    return QImage(
        static_cast<uchar *>(block->address), size.width(), size.height(), qsizetype(stride), format,
        [](void *info) {
            auto *b = static_cast<Block *>(info);
            const std::shared_ptr<PictureMemory> owner = std::move(b->owner);
            owner->giveBack(b);
        },
        block);
}

void PictureMemory::reserve(QSize size)
{
    setAside(size);
    bringInPages();
}

void PictureMemory::setAside(QSize size)
{
    const size_t needed = roundUp(size_t(size.width()) * 4 * size_t(size.height()), hugePage);
    Block *block = nullptr;
    Block *unneeded = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = true;
        if (m_private->kept && m_private->kept->size >= needed)
            return;
        block = m_private->takeLazy(needed, unneeded);
    }
    m_private->dispose(unneeded);
    if (!block) {
        void *address = mapLarge(needed).address;
        if (!address)
            return;
        block = new Block {address, needed, {}};
    }
    {
        std::lock_guard lock(m_private->mutex);
        if (!m_private->kept || m_private->kept->size < block->size) {
            std::swap(m_private->kept, block);
            m_private->unpopulated = m_private->kept;
        }
    }
    m_private->dispose(block);
}

void PictureMemory::bringInPages()
{
    Block *block = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        block = std::exchange(m_private->unpopulated, nullptr);
        if (!block)
            return;
        m_private->populating = block;
    }
    // A lazy block's pages that the system has not taken are the process's
    // again once written to, which this does at little cost; the ones it
    // took, like fresh ones, come in.
    bringInPagesInParallel(block->address, block->size);
    {
        std::lock_guard lock(m_private->mutex);
        m_private->populating = nullptr;
    }
    m_private->populated.notify_all();
}

void PictureMemory::giveBack(Block *block)
{
    Block *unneeded = block;
    bool lazily = false;
    std::function<void()> onKept;
    {
        std::lock_guard lock(m_private->mutex);
        if (m_private->keeping) {
            unneeded = std::exchange(m_private->kept, block);
            onKept = m_private->onKept;
        } else {
            lazily = m_private->lazily;
        }
    }
    if (lazily)
        unneeded = m_private->keepLazily(block);
    m_private->dispose(unneeded);
    if (onKept)
        onKept();
}

void PictureMemory::release()
{
    Block *kept = nullptr;
    Block *lazy = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = false;
        m_private->lazily = false;
        kept = std::exchange(m_private->kept, nullptr);
        lazy = std::exchange(m_private->lazy, nullptr);
    }
    m_private->dispose(kept);
    m_private->dispose(lazy);
}

void PictureMemory::releaseLazily()
{
    Block *kept = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = false;
        m_private->lazily = true;
        kept = std::exchange(m_private->kept, nullptr);
        // As it reclaims memory, the system turns some pages given back
        // lazily into the process's own again (seen on a busy virtual
        // machine, with nothing of the program touching them): they go back
        // again. Under the lock, so that no picture takes the block
        // meanwhile.
        if (m_private->lazy)
            ::madvise(m_private->lazy->address, m_private->lazy->size, MADV_FREE);
    }
    if (kept)
        m_private->dispose(m_private->keepLazily(kept));
}

void PictureMemory::setOnKept(std::function<void()> onKept)
{
    std::lock_guard lock(m_private->mutex);
    m_private->onKept = std::move(onKept);
}

qsizetype PictureMemory::keptBytes() const
{
    std::lock_guard lock(m_private->mutex);
    return m_private->kept ? qsizetype(m_private->kept->size) : 0;
}

} // namespace framelark
