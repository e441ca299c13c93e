#include "platform/PictureMemory.h"

#include "imaging/ImageMemory.h"

#include <sys/mman.h>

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
    std::function<void()> onKept;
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
    // kept block.
    Block::free(m_private->kept);
}

QImage PictureMemory::picture(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const size_t stride = size_t(size.width()) * 4;
    const size_t needed = roundUp(stride * size_t(size.height()), hugePage);
    Block *block = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = true;
        if (m_private->kept && m_private->kept->size >= needed)
            block = std::exchange(m_private->kept, nullptr);
    }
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
    const size_t needed = roundUp(size_t(size.width()) * 4 * size_t(size.height()), hugePage);
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = true;
        if (m_private->kept && m_private->kept->size >= needed)
            return;
    }
    void *address = mapLarge(needed).address;
    if (!address)
        return;
    populatePagesInParallel(address, needed);
    Block *unneeded = new Block {address, needed, {}};
    {
        std::lock_guard lock(m_private->mutex);
        if (!m_private->kept || m_private->kept->size < needed)
            std::swap(m_private->kept, unneeded);
    }
    Block::free(unneeded);
}

void PictureMemory::giveBack(Block *block)
{
    Block *unneeded = block;
    std::function<void()> onKept;
    {
        std::lock_guard lock(m_private->mutex);
        if (m_private->keeping) {
            unneeded = std::exchange(m_private->kept, block);
            onKept = m_private->onKept;
        }
    }
    Block::free(unneeded);
    if (onKept)
        onKept();
}

void PictureMemory::release()
{
    Block *kept = nullptr;
    {
        std::lock_guard lock(m_private->mutex);
        m_private->keeping = false;
        kept = std::exchange(m_private->kept, nullptr);
    }
    Block::free(kept);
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
