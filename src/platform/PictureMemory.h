#pragma once

#include <QImage>

#include <functional>
#include <memory>

namespace framelark {

// Memory for screen-sized pictures. Each picture is a mapping of its own,
// backed by transparent huge pages where the kernel offers them (a fresh
// 4 KiB page costs a fault; a 3840x2160 picture is 8,100 of them), and given
// back to the system when the picture goes. While grabs follow each other,
// the last freed picture's memory is kept for the next one, whose pixels then
// land in memory that is already there. Memory given back lazily stays
// mapped with its pages left to the system (MADV_FREE): the system takes
// them the moment it needs memory, and until then the next picture finds
// them there; the kernel's gathering of small pages into huge ones, which
// would make them the process's own again, leaves them alone. Thread-safe:
// pictures may be freed on any thread, after the pool's owner is gone.
class PictureMemory : public std::enable_shared_from_this<PictureMemory>
{
public:
    static std::shared_ptr<PictureMemory> create();
    ~PictureMemory();

    // A picture of uninitialised pixels with rows of width * 4 bytes, in the
    // kept memory when it is large enough, else in the memory given back
    // lazily when that is; null when no memory could be mapped. Keeps freed
    // memory for the next picture from now on.
    QImage picture(QSize size, QImage::Format format);

    // Makes memory for a picture of `size` ready ahead of it, its pages
    // already there: the memory given back lazily when it is large enough,
    // its pages taken back from the system, else fresh memory; pages the
    // system has taken are brought in on several cores at once (slow where
    // fresh memory is slow: call it before the picture is needed, on a
    // thread that may wait). Keeps freed memory from now on.
    void reserve(QSize size);
    // The two halves of reserve(), for a picture wanted at once: setAside()
    // makes the memory the next picture's (the pages of memory given back
    // lazily that the system kept are the process's again), and
    // bringInPages() then brings in the pages the system took, on several
    // cores, while that picture may already be written (the writer finds
    // pages there or brings them itself; none of its bytes change). A block
    // is neither unmapped nor given back while its pages come in.
    void setAside(QSize size);
    void bringInPages();
    // Gives back the memory kept for the next picture, and the memory given
    // back lazily; memory freed from now on goes back at once, until the next
    // picture is asked for.
    void release();
    // The same, but the largest block is given back lazily rather than
    // unmapped, and so is a larger one freed from now on (the other goes
    // back at once): one block at most waits for the next picture that way.
    // The block given back lazily before is given back again, whatever of
    // it the system has made the process's own meanwhile.
    void releaseLazily();
    // Bytes kept for the next picture, not counting the block given back
    // lazily.
    qsizetype keptBytes() const;
    // Called, on whichever thread frees it, each time a picture's memory is
    // kept for the next one.
    void setOnKept(std::function<void()> onKept);

private:
    struct Block;
    struct Private;
    PictureMemory();
    void giveBack(Block *block);

    std::unique_ptr<Private> m_private;
};

} // namespace framelark
