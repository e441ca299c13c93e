#include "platform/SystemClipboard.h"
#include "platform/ImageCodec.h"

#include "support/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace framelark;

namespace {

// Reads the clipboard from another process as `target`. The event loop keeps
// running meanwhile: this process owns the clipboard and must answer.
QByteArray readWithXclip(const QString &target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
            QStringLiteral("-o")});
    const bool finished = test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
    if (!finished) {
        xclip.kill();
        xclip.waitForFinished();
        ADD_FAILURE() << "xclip did not finish";
        return {};
    }
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput();
}

QImage screenshotLike()
{
    QImage image(301, 157, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 244));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 60, 157), QColor(30, 32, 40));
    painter.setPen(Qt::black);
    painter.drawText(QRect(70, 10, 220, 140), Qt::TextWordWrap, QStringLiteral("Copied from Framelark: 0123456789"));
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 150, qRgb(x % 256, (x * 7) % 256, 255 - x % 256));
    return image;
}

TEST(SystemClipboardTest, OtherProgramsPasteTheSamePngBytes)
{
    const QImage image = screenshotLike();
    const QByteArray png = encodePng(image)->toByteArray();
    SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.setPng(png, image));

    const QByteArray targets = readWithXclip(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();

    const QByteArray pasted = readWithXclip(QStringLiteral("image/png"));
    // The very bytes given: no second encoding per paste.
    EXPECT_TRUE(pasted == png) << "pasted " << pasted.size() << " bytes, copied " << png.size();
    const QImage decoded = QImage::fromData(pasted, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_TRUE(decoded == image);

    // Readers in this process get the picture directly.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), image);
}

TEST(SystemClipboardTest, HoldsTheBytesNotThePicture)
{
    // The clipboard is held until another program takes it, for hours maybe:
    // a tall capture's picture is many times its PNG.
    const QImage drawn = screenshotLike();
    const QByteArray png = encodePng(drawn)->toByteArray();
    bool freed = false;
    {
        auto *pixels = new uchar[drawn.sizeInBytes()];
        std::copy_n(drawn.constBits(), drawn.sizeInBytes(), pixels);
        struct Freeing {
            bool *freed;
            uchar *pixels;
        };
        const QImage picture(
            pixels, drawn.width(), drawn.height(), drawn.bytesPerLine(), drawn.format(),
            [](void *info) {
                auto *freeing = static_cast<Freeing *>(info);
                *freeing->freed = true;
                delete[] freeing->pixels;
                delete freeing;
            },
            new Freeing {&freed, pixels});
        SystemClipboard clipboard;
        ASSERT_TRUE(clipboard.setPng(png, picture));
    }
    EXPECT_TRUE(freed);

    // Still offered whole, to others and to this process.
    EXPECT_TRUE(readWithXclip(QStringLiteral("image/png")) == png);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), drawn);
}

// After the rest the bytes leave memory for a file of their own; every paste
// still hands out the very bytes copied, from another program or this one,
// whatever happens to the folder the file was made in.
TEST(SystemClipboardTest, APictureThatRestedPastesTheSameBytesFromItsFile)
{
    QTemporaryDir cache;
    const QString folder = cache.filePath(QStringLiteral("Framelark"));
    const QImage image = screenshotLike();
    const QByteArray png = encodePng(image)->toByteArray();
    SystemClipboard clipboard(std::chrono::milliseconds(50), folder);
    ASSERT_TRUE(clipboard.setPng(png, image));
    ASSERT_TRUE(test::waitUntil([&] { return clipboard.pngPlace() == SystemClipboard::PngPlace::file; }))
        << int(clipboard.pngPlace());

    // The file has no name: the folder shows nothing, and emptying it (a
    // user cleaning the cache) takes nothing from the clipboard.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(QDir(folder).removeRecursively());

    for (int paste = 0; paste < 2; ++paste) {
        const QByteArray pasted = readWithXclip(QStringLiteral("image/png"));
        EXPECT_TRUE(pasted == png) << "paste " << paste << ": " << pasted.size() << " bytes, copied " << png.size();
    }
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), image);
}

// Where no file can take the bytes (no folder can be made there; a folder
// the system holds in memory is the same), they stay in memory, whole.
TEST(SystemClipboardTest, APictureWithoutAFileKeepsItsBytes)
{
    QTemporaryDir cache;
    QFile blocking(cache.filePath(QStringLiteral("Framelark")));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    const QImage image = screenshotLike();
    const QByteArray png = encodePng(image)->toByteArray();
    SystemClipboard clipboard(std::chrono::milliseconds(50), blocking.fileName() + QStringLiteral("/inside"));
    ASSERT_TRUE(clipboard.setPng(png, image));
    ASSERT_TRUE(test::waitUntil([&] { return clipboard.pngPlace() == SystemClipboard::PngPlace::keptInMemory; }))
        << int(clipboard.pngPlace());
    EXPECT_TRUE(readWithXclip(QStringLiteral("image/png")) == png);
}

// A copy that replaces a rested one is offered itself, and rests in turn.
TEST(SystemClipboardTest, ANewCopyReplacesOneThatRested)
{
    QTemporaryDir cache;
    SystemClipboard clipboard(std::chrono::milliseconds(50), cache.path());
    const QImage first = screenshotLike();
    ASSERT_TRUE(clipboard.setPng(encodePng(first)->toByteArray(), first));
    ASSERT_TRUE(test::waitUntil([&] { return clipboard.pngPlace() == SystemClipboard::PngPlace::file; }));

    const QImage second = first.mirrored(true, false);
    const QByteArray png = encodePng(second)->toByteArray();
    ASSERT_TRUE(clipboard.setPng(png, second));
    EXPECT_TRUE(readWithXclip(QStringLiteral("image/png")) == png);
    ASSERT_TRUE(test::waitUntil([&] { return clipboard.pngPlace() == SystemClipboard::PngPlace::file; }));
    EXPECT_TRUE(readWithXclip(QStringLiteral("image/png")) == png);

    // Text after it: no picture of ours is left to rest.
    ASSERT_TRUE(clipboard.setText(QStringLiteral("text")));
    EXPECT_EQ(clipboard.pngPlace(), SystemClipboard::PngPlace::none);
}

TEST(SystemClipboardTest, OtherProgramsPasteTheText)
{
    SystemClipboard clipboard;
    const QString text = QStringLiteral("Thông báo: 42 € — ok\nsecond line");
    ASSERT_TRUE(clipboard.setText(text));
    EXPECT_EQ(QString::fromUtf8(readWithXclip(QStringLiteral("UTF8_STRING"))), text);

    // Text replaces a picture that was there before.
    const QImage image = screenshotLike();
    ASSERT_TRUE(clipboard.setPng(encodePng(image)->toByteArray(), image));
    ASSERT_TRUE(clipboard.setText(QStringLiteral("after")));
    EXPECT_EQ(QString::fromUtf8(readWithXclip(QStringLiteral("UTF8_STRING"))), QStringLiteral("after"));
    EXPECT_FALSE(readWithXclip(QStringLiteral("TARGETS")).contains("image/png"));
}

TEST(SystemClipboardTest, EmptyPngIsRefused)
{
    SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.setText(QStringLiteral("kept")));
    EXPECT_FALSE(clipboard.setPng(QByteArray(), QImage()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

} // namespace
