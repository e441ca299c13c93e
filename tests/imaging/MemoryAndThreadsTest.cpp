/*
 * Tests the image memory helpers and the row splitter together. Pictures and scratch buffers are
 * checked at sizes on both sides of the point where allocation switches to a separate mapping.
 * Page residency is read back from the kernel with mincore, through residentPages, to show when
 * memory is brought in and when it is released. The parallelRows tests change the global
 * QThreadPool size or fill every pool thread, so they rely on the pool being shared.
 */
#include "imaging/ImageMemory.h"
#include "imaging/ParallelRows.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace framelark;

TEST(ImageMemoryTest, NewPicturesAreTransparentAtEverySize)
{
    // One below and one above the size that gets its own mapping.
    for (const QSize size : {QSize(100, 50), QSize(2000, 1500)}) {
        QImage image = allocateImage(size);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        // Samples every 7th row and 13th column, so both sizes are covered without reading every
        // pixel.
        for (int y = 0; y < size.height(); y += 7)
            for (int x = 0; x < size.width(); x += 13)
                ASSERT_EQ(image.pixel(x, y), 0u);
        image.fill(Qt::red);
        // The copy shares its pixels with the filled image, so the check shows the fill reached
        // the shared data.
        const QImage copy = image;
        EXPECT_EQ(copy.pixel(size.width() - 1, size.height() - 1), qRgb(255, 0, 0));
    }
    EXPECT_TRUE(allocateImage(QSize(0, 10)).isNull());
    // At 2^30 by 2^30 pixels and 4 bytes each, the size is 2^62 bytes, so it must come back null
    // rather than wrap around.
    EXPECT_TRUE(allocateImage(QSize(1 << 30, 1 << 30)).isNull());
}

TEST(ImageMemoryTest, ViewsShareThePixels)
{
    QImage image = allocateImage(QSize(30, 20));
    // The view covers x 10..17 and y 5..8, so (17, 8) is its last pixel and (18, 8) lies just
    // outside it.
    QImage view = subImageView(image, QRect(10, 5, 8, 4));
    ASSERT_EQ(view.size(), QSize(8, 4));
    view.fill(Qt::blue);
    EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(17, 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(18, 8), 0u);
    EXPECT_EQ(constSubImageView(image, QRect(17, 8, 2, 1)).pixel(0, 0), qRgb(0, 0, 255));
}

TEST(ImageMemoryTest, ScratchBuffersOfEverySizeAreUsableAndMovable)
{
    // The sizes are 0, 1000 bytes, 300 KiB and 5 MiB, so they span the heap and mapped paths.
    for (std::size_t bytes : {std::size_t(0), std::size_t(1000), std::size_t(300) << 10, std::size_t(5) << 20}) {
        ScratchBuffer buffer(bytes);
        // Even a zero-byte buffer must hand back a pointer that is not null.
        ASSERT_NE(buffer.data(), nullptr) << bytes;
        std::memset(buffer.data(), 0xAB, bytes);
        ScratchBuffer moved(std::move(buffer));
        // A moved-from buffer gives up its pointer, so it cannot free memory that the new owner
        // still uses.
        EXPECT_EQ(buffer.data(), nullptr);
        // Guarded because bytes - 1 would wrap around when bytes is 0.
        if (bytes > 0) {
            EXPECT_EQ(static_cast<unsigned char *>(moved.data())[bytes - 1], 0xAB);
        }
    }
}

// The pages of [address, address + bytes) the kernel holds for the process.
std::size_t residentPages(const void *address, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounds down to a page start, because mincore takes a page-aligned address. With 4096-byte
    // pages and an address at 4196 with 4000 bytes, first is 4096 and length is 4100, which gives
    // two entries.
    const auto first = reinterpret_cast<std::uintptr_t>(address) / page * page;
    const std::size_t length = reinterpret_cast<std::uintptr_t>(address) + bytes - first;
    std::vector<unsigned char> resident((length + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(first), length, resident.data()) != 0)
        return 0;
    // Only the low bit of each entry marks a resident page; if mincore fails, the result is 0.
    return std::size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

// Pictures in small pages hold their packed rows, are there while any copy
// is, and go back to the system the moment the last copy goes.
TEST(ImageMemoryTest, PicturesInSmallPagesGoBackWithTheirLastCopy)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // A strip of rows of a scrolling capture at 3840x2160, and a small one
    // that the heap serves.
    for (const QSize size : {QSize(1342, 300), QSize(1342, 3)}) {
        QImage image = allocateImageInSmallPages(size, QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull()) << size.height();
        EXPECT_EQ(image.size(), size);
        // RGB32 rows are packed with no padding, so 1342 pixels take 5368 bytes per row.
        EXPECT_EQ(image.bytesPerLine(), size.width() * 4);
        image.fill(qRgb(10, 20, 30));
        const std::size_t bytes = std::size_t(image.sizeInBytes());
        const uchar *bits = image.constBits();
        QImage copy = image;
        image = QImage();
        EXPECT_EQ(copy.pixel(size.width() - 1, size.height() - 1), qRgb(10, 20, 30)) << size.height();
        // The 3-row strip holds 16104 bytes and comes from the heap, so its pages are not checked.
        // The 300-row strip holds 1610400 bytes and is.
        if (bytes < std::size_t(256) << 10)
            continue;
        EXPECT_EQ(residentPages(bits, bytes), (bytes + page - 1) / page);
        copy = QImage();
        const auto first = reinterpret_cast<std::uintptr_t>(bits) / page * page;
        std::vector<unsigned char> resident((bytes + 2 * page) / page);
        // mincore fails on a range with unmapped pages, so failure here shows the last copy
        // released the mapping.
        EXPECT_NE(mincore(reinterpret_cast<void *>(first), bytes, resident.data()), 0) << "still mapped";
    }
    EXPECT_TRUE(allocateImageInSmallPages(QSize(0, 10), QImage::Format_RGB32).isNull());
}

TEST(ImageMemoryTest, MemoryBroughtInOnSeveralCoresIsThereToTheLastPage)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t hugePage = std::size_t(2) << 20;
    // A page, a huge page and one page past it, and a 3840x2160 screen.
    for (const std::size_t bytes : {page, hugePage, hugePage + page, std::size_t(3840) * 2160 * 4}) {
        const LargeMapping mapping = mapLarge(bytes);
        ASSERT_NE(mapping.address, nullptr);
        // A fresh mapping has no resident pages until it is populated.
        ASSERT_EQ(residentPages(mapping.address, bytes), 0u) << bytes;
        populatePagesInParallel(mapping.address, bytes);
        EXPECT_EQ(residentPages(mapping.address, bytes), (bytes + page - 1) / page) << bytes;
        munmap(mapping.address, mapping.size);
    }
    // Memory that does not start on a huge page (a picture's rows, say).
    const LargeMapping mapping = mapLarge(3 * hugePage);
    ASSERT_NE(mapping.address, nullptr);
    // Starting five pages in puts the range off a huge-page boundary while keeping it inside the
    // mapping.
    char *start = static_cast<char *>(mapping.address) + 5 * page;
    populatePagesInParallel(start, 2 * hugePage);
    EXPECT_EQ(residentPages(start, 2 * hugePage), 2 * hugePage / page);
    munmap(mapping.address, mapping.size);
}

TEST(ParallelRowsTest, CoversEveryRowOnceWhateverThePool)
{
    const int before = QThreadPool::globalInstance()->maxThreadCount();
    for (int poolThreads : {1, 2, 8}) {
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
        for (int count : {0, 1, 7, 1000}) {
            // Atomic counters, because the pieces run on several threads at once.
            std::vector<std::atomic<int>> hits(std::size_t(std::max(count, 1)));
            parallelRows(count, 3, [&](int begin, int end) {
                for (int i = begin; i < end; ++i)
                    ++hits[std::size_t(i)];
            });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(hits[std::size_t(i)], 1) << poolThreads << " " << count << " " << i;
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(before);
}

// Called from the pool's own threads, while they are all busy, it still
// finishes: the caller does the pieces nobody takes.
TEST(ParallelRowsTest, FinishesWhenCalledFromEveryPoolThreadAtOnce)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    std::atomic<long> total = 0;
    std::vector<QFuture<void>> running;
    // One task per pool thread keeps every pool thread busy, so the pieces from parallelRows must
    // be run by its caller.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        running.push_back(
            QtConcurrent::run(pool, [&] { parallelRows(500, 1, [&](int begin, int end) { total += end - begin; }); }));
    for (QFuture<void> &f : running)
        f.waitForFinished();
    // Each call adds 500 rows, once per task.
    EXPECT_EQ(total, 500L * pool->maxThreadCount());
}
