#include "platform/PictureMemory.h"

#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

using namespace framelark;
using framelark::test::lazilyFreedMiB;

namespace {

constexpr double screenMiB = 3840.0 * 2160 * 4 / (1 << 20);

// A screen-sized picture with every page written, so that all of them are
// there.
QImage writtenPicture(PictureMemory &memory, QRgb pixel)
{
    QImage picture = memory.picture({3840, 2160}, QImage::Format_RGB32);
    if (!picture.isNull())
        picture.fill(pixel);
    return picture;
}

// A screen's picture whose memory was given back lazily, then taken by the
// system (what it does to such memory when it runs short): where that memory
// lies; no address when the kernel does not reclaim memory when asked.
struct TakenBack {
    uchar *address = nullptr;
    size_t bytes = 0;
};
TakenBack pictureTakenBack(PictureMemory &memory)
{
    QImage picture = writtenPicture(memory, 0xff102030);
    const TakenBack taken {picture.bits(), size_t(picture.sizeInBytes())};
    picture = QImage();
    memory.releaseLazily();
    if (::madvise(taken.address, taken.bytes, MADV_PAGEOUT) != 0)
        return {};
    return taken;
}

// The share of the pages of `bytes` at `address` that are in memory.
double residentShare(const void *address, size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (::mincore(const_cast<void *>(address), bytes, pages.data()) != 0)
        return -1;
    size_t resident = 0;
    for (const unsigned char state : pages)
        resident += state & 1;
    return double(resident) / double(pages.size());
}

} // namespace

TEST(PictureMemoryTest, FreedMemoryServesTheNextPictureUntilReleased)
{
    const auto memory = PictureMemory::create();
    const QSize size(1000, 700);
    QImage first = memory->picture(size, QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), size);
    EXPECT_EQ(first.bytesPerLine(), 4000);
    first.fill(Qt::red);
    const uchar *address = first.constBits();
    first = QImage();
    EXPECT_GT(memory->keptBytes(), 0);

    QImage second = memory->picture(size, QImage::Format_RGB32);
    EXPECT_EQ(second.constBits(), address);
    EXPECT_EQ(memory->keptBytes(), 0);

    // Once released, nothing is kept, not even what is freed afterwards,
    // until a picture is asked for again.
    memory->release();
    second = QImage();
    EXPECT_EQ(memory->keptBytes(), 0);
    QImage third = memory->picture(size, QImage::Format_RGB32);
    third = QImage();
    EXPECT_GT(memory->keptBytes(), 0);
}

// The owner hears each time memory is kept (to make the next grab's memory
// ready then), and not when it goes back at once.
TEST(PictureMemoryTest, TellsWhenFreedMemoryIsKept)
{
    const auto memory = PictureMemory::create();
    int kept = 0;
    memory->setOnKept([&kept] { ++kept; });
    QImage picture = memory->picture({640, 480}, QImage::Format_RGB32);
    EXPECT_EQ(kept, 0);
    picture = QImage();
    EXPECT_EQ(kept, 1);
    picture = memory->picture({640, 480}, QImage::Format_RGB32);
    memory->release();
    picture = QImage();
    EXPECT_EQ(kept, 1);
}

// Made ready ahead of a grab (while a flow waits anyway), the memory serves
// that picture and any smaller one.
TEST(PictureMemoryTest, ReservedMemoryServesTheNextPictureOfThatSizeOrLess)
{
    const auto memory = PictureMemory::create();
    memory->reserve({1920, 1080});
    EXPECT_GE(memory->keptBytes(), 1920 * 1080 * 4);
    QImage smaller = memory->picture({1280, 1024}, QImage::Format_RGB32);
    EXPECT_EQ(memory->keptBytes(), 0);
    smaller = QImage();
    // A larger reservation replaces a smaller block; a smaller one keeps it.
    memory->reserve({3840, 2160});
    const qsizetype large = memory->keptBytes();
    EXPECT_GE(large, 3840 * 2160 * 4);
    memory->reserve({640, 480});
    EXPECT_EQ(memory->keptBytes(), large);
}

// When grabs stop for a while, one picture's memory is left to the system
// lazily: still mapped, its pages the system's to take (counted apart from
// the memory the process holds), and the next picture, or the memory made
// ready for it, takes it back. Released outright, nothing stays.
TEST(PictureMemoryTest, MemoryGivenBackLazilyServesTheNextPicture)
{
    const auto memory = PictureMemory::create();
    const double before = lazilyFreedMiB();
    QImage picture = writtenPicture(*memory, 0xff102030);
    ASSERT_FALSE(picture.isNull());
    const uchar *address = picture.constBits();
    picture = QImage();
    memory->releaseLazily();
    EXPECT_EQ(memory->keptBytes(), 0);
    EXPECT_GE(lazilyFreedMiB() - before, screenMiB) << "the pages were not left to the system";

    // Made ready for the next grab, the memory is the process's again.
    memory->reserve({3840, 2160});
    EXPECT_LT(lazilyFreedMiB() - before, 1);
    picture = memory->picture({3840, 2160}, QImage::Format_RGB32);
    EXPECT_EQ(picture.constBits(), address);

    // Taken by a picture straight away, too.
    picture = QImage();
    memory->releaseLazily();
    ASSERT_GE(lazilyFreedMiB() - before, screenMiB);
    picture = writtenPicture(*memory, 0xff405060);
    EXPECT_EQ(picture.constBits(), address);
    EXPECT_LT(lazilyFreedMiB() - before, 1);

    picture = QImage();
    memory->releaseLazily();
    memory->release();
    EXPECT_LT(lazilyFreedMiB() - before, 1) << "released outright, the memory stayed";
}

// Pictures freed once the memory was given back lazily: one block at most
// waits that way, the largest.
TEST(PictureMemoryTest, OneBlockAtMostWaitsLazily)
{
    const auto memory = PictureMemory::create();
    const double before = lazilyFreedMiB();
    QImage small = memory->picture({1920, 1080}, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage large = writtenPicture(*memory, 0xff00ff00);
    QImage other = writtenPicture(*memory, 0xff0000ff);
    memory->releaseLazily();
    small = QImage();
    large = QImage();
    other = QImage();
    const double lazy = lazilyFreedMiB() - before;
    EXPECT_GE(lazy, screenMiB);
    EXPECT_LT(lazy, 2 * screenMiB) << "more than one block waits";
}

// Pages of the block given back lazily that became the process's own again
// (as the system sometimes makes them while it reclaims memory) go back at
// the next release.
TEST(PictureMemoryTest, PagesThatBecameTheProcesssAgainGoBackAtTheNextRelease)
{
    const auto memory = PictureMemory::create();
    const double before = lazilyFreedMiB();
    QImage picture = writtenPicture(*memory, 0xff102030);
    uchar *address = picture.bits();
    const size_t bytes = size_t(picture.sizeInBytes());
    picture = QImage();
    memory->releaseLazily();
    ASSERT_GE(lazilyFreedMiB() - before, screenMiB);
    // What such pages look like: written to since.
    std::memset(address, 0, bytes / 2);
    ASSERT_LT(lazilyFreedMiB() - before, screenMiB * 0.6);
    memory->releaseLazily();
    EXPECT_GE(lazilyFreedMiB() - before, screenMiB);
}

// The kernel gathers small pages into huge ones in the background, copying
// them into memory of the process's own as it does; the block given back
// lazily is left out of that (a collapse asked for here is what that thread
// does), and once a picture takes it back, its pages may be huge again.
TEST(PictureMemoryTest, MemoryGivenBackLazilyIsNotGatheredIntoHugePages)
{
#ifndef MADV_COLLAPSE
    constexpr int MADV_COLLAPSE = 25;
#endif
    const auto memory = PictureMemory::create();
    const double before = lazilyFreedMiB();
    QImage picture = memory->picture({3840, 2160}, QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    uchar *address = picture.bits();
    const size_t bytes = size_t(picture.sizeInBytes()) / (2 << 20) * (2 << 20);
    // Written in small pages, as where no huge page could be had.
    ASSERT_EQ(::madvise(address, bytes, MADV_NOHUGEPAGE), 0);
    picture.fill(0xff102030);
    ASSERT_EQ(::madvise(address, bytes, MADV_HUGEPAGE), 0);
    if (::madvise(address, 2 << 20, MADV_COLLAPSE) != 0)
        GTEST_SKIP() << "this kernel does not gather small pages into huge ones when asked";

    picture = QImage();
    memory->releaseLazily();
    ASSERT_GE(lazilyFreedMiB() - before, screenMiB);
    (void)::madvise(address, bytes, MADV_COLLAPSE);
    EXPECT_GE(lazilyFreedMiB() - before, screenMiB) << "gathered into huge pages, the memory became the process's own";

    picture = writtenPicture(*memory, 0xff405060);
    ASSERT_EQ(picture.constBits(), address);
    // Refused outright only where huge pages are not allowed; where none is
    // free just now, the kernel says so otherwise.
    const bool refused = ::madvise(address, bytes, MADV_COLLAPSE) != 0 && errno == EINVAL;
    EXPECT_FALSE(refused) << "taken back, its pages may not be huge";
    EXPECT_EQ(picture.pixel(3839, 2159), 0xff405060);
}

// Pages the system took back meanwhile come back as new ones: the memory
// still serves the next picture whole.
TEST(PictureMemoryTest, MemoryTheSystemTookBackStillServes)
{
    const auto memory = PictureMemory::create();
    const TakenBack taken = pictureTakenBack(*memory);
    if (!taken.address)
        GTEST_SKIP() << "this kernel does not reclaim memory when asked";
    const uchar *address = taken.address;
    memory->reserve({3840, 2160});
    QImage picture = writtenPicture(*memory, 0xff405060);
    ASSERT_EQ(picture.constBits(), address);
    EXPECT_EQ(picture.pixel(0, 0), 0xff405060);
    EXPECT_EQ(picture.pixel(3839, 2159), 0xff405060);
}

// Set aside for a picture wanted at once, the memory serves it before the
// pages the system took are back; they come in afterwards while the picture
// is written, and what the picture holds stays as written.
TEST(PictureMemoryTest, MemorySetAsideServesAPictureWhileItsPagesComeIn)
{
    const auto memory = PictureMemory::create();
    const auto [address, bytes] = pictureTakenBack(*memory);
    if (!address)
        GTEST_SKIP() << "this kernel does not reclaim memory when asked";
    ASSERT_LT(residentShare(address, bytes), 0.5) << "the system took too few of the pages";

    memory->setAside({3840, 2160});
    EXPECT_LT(residentShare(address, bytes), 0.5) << "setting the memory aside waited for its pages";
    EXPECT_GE(memory->keptBytes(), qsizetype(bytes));
    QImage picture = memory->picture({3840, 2160}, QImage::Format_RGB32);
    ASSERT_EQ(picture.constBits(), address);
    // Written from the top while the pages come in on other threads.
    const QRgb pixel = 0xff405060;
    std::thread bringing([&] { memory->bringInPages(); });
    picture.fill(pixel);
    bringing.join();
    EXPECT_EQ(residentShare(address, bytes), 1.0);
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        wrong += int(std::count_if(line, line + picture.width(), [&](QRgb p) { return p != pixel; }));
    }
    EXPECT_EQ(wrong, 0) << "pixels changed as the pages came in";
}

TEST(PictureMemoryTest, PicturesOutliveTheirPoolAndMayGoOnAnyThread)
{
    auto memory = PictureMemory::create();
    QImage picture = memory->picture({64, 64}, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    memory.reset();
    EXPECT_EQ(picture.pixelColor(63, 63), QColor(Qt::blue));
    std::thread([held = std::move(picture)]() mutable { held = QImage(); }).join();
}

// A copy of a picture is ordinary memory; writing to a picture that is
// shared makes its own copy first, as with any picture.
TEST(PictureMemoryTest, PicturesAreOrdinaryImages)
{
    const auto memory = PictureMemory::create();
    QImage picture = memory->picture({10, 10}, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QImage shared = picture;
    shared.setPixelColor(0, 0, Qt::black);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(shared.pixelColor(0, 0), QColor(Qt::black));
}
