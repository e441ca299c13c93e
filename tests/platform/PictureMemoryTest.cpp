#include "platform/PictureMemory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace framelark;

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
