/*
 * Tests the PNG and JPEG encoders and detail::joinDeflateStreams. Most tests build pictures
 * (generated patterns, a large screenshot, gradients), encode them, decode the bytes with Qt,
 * libdeflate or ImageMagick, and compare pixels, sizes and densities. The global operator new is
 * replaced so that, while armed, allocations on other threads fail; a forked child uses this to
 * show the encoder fails cleanly when its workers run out of memory. Other tests measure resident
 * memory after encoding and encode under an address-space cap to bound the encoder's working
 * memory. Raw deflate helpers at the end check that separately compressed streams join into one
 * stream that inflates in order.
 */
#include "platform/ImageCodec.h"
#include "platform/DeflateStreams.h"
#include "platform/ProcessMemory.h"

#include "support/AddressSpaceCap.h"
#include "support/ResidentMemory.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

using namespace framelark;

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// While set, every allocation through operator new fails on threads other
// than this one.
std::atomic<std::thread::id> failingAllocationsElsewhere;
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Applies to the whole test binary: while failingAllocationsElsewhere holds a thread id, a request
// from any other thread throws std::bad_alloc. Otherwise it is plain malloc, with a size of zero
// raised to one so each call still gets its own non-null block.
void *operator new(std::size_t size)
{
    const std::thread::id armed = failingAllocationsElsewhere.load(std::memory_order_relaxed);
    if (armed != std::thread::id() && armed != std::this_thread::get_id())
        throw std::bad_alloc();
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Memory comes from malloc above, so both the plain and the sized delete must release it with
// free.
void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
#endif

namespace {

// A picture whose every pixel differs from its neighbours in some way, with
// flat areas (where rows repeat) and noisy ones (where they do not).
QImage pattern(QSize size, QImage::Format format)
{
    QImage argb(size, QImage::Format_ARGB32);
    // A fixed seed makes every run draw the same picture.
    quint32 seed = 7;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // A linear congruential step; the higher bits of seed feed the noisy channels below.
            seed = seed * 1664525u + 1013904223u;
            // The top third has fixed colours, so its rows repeat apart from alpha.
            const bool flat = y < size.height() / 3;
            const int r = flat ? 200 : int(seed >> 24);
            const int g = flat ? 30 : (x * 7 + y * 3) % 256;
            const int b = flat ? 90 : int((seed >> 16) & 0xff);
            // Every fifth diagonal is fully transparent, e.g. (0,0), (4,1) and (2,3); elsewhere
            // alpha steps with x, so both exact zero and partial alpha round-trip.
            const int a = (x + y) % 5 == 0 ? 0 : (x * 13 + y) % 256;
            argb.setPixel(x, y, qRgba(r, g, b, a));
        }
    }
    switch (format) {
    // The indexed case ignores argb: 16 colours are chosen by position, e.g. (1,1) takes index
    // (3+5)%16 = 8.
    case QImage::Format_Indexed8: {
        QImage indexed(size, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 16; ++i)
            table.append(qRgb(i * 16, 255 - i * 16, (i * 77) % 256));
        indexed.setColorTable(table);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                indexed.setPixel(x, y, uint((x * 3 + y * 5) % 16));
        return indexed;
    }
    case QImage::Format_Grayscale8: {
        QImage gray(size, QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                gray.scanLine(y)[x] = uchar((x * 31 + y * 17) % 256);
        return gray;
    }
    default:
        return argb.convertToFormat(format);
    }
}

QImage decodePng(QByteArrayView bytes)
{
    return QImage::fromData(bytes, "PNG");
}

// The first pixel that differs, as text, or empty when the pictures match.
QString firstDifference(const QImage &expected, const QImage &actual)
{
    // A size mismatch is reported first, as the per-pixel loop assumes equal sizes.
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

struct RoundTripCase {
    const char *name;
    QImage::Format format;
    QSize size;
    bool keepsAlpha;
};

// gtest calls this to print a parameter, so failures show the case name and not raw bytes.
void PrintTo(const RoundTripCase &c, std::ostream *out)
{
    *out << c.name;
}

class PngRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(PngRoundTrip, DecodesToTheSamePixels)
{
    const RoundTripCase c = GetParam();
    const QImage source = pattern(c.size, c.format);
    const auto png = encodePng(source);
    ASSERT_TRUE(png.has_value());
    const QImage decoded = decodePng(*png);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.hasAlphaChannel(), c.keepsAlpha);
    // Cases without alpha are compared as RGB32, so whatever alpha the source had is left out of
    // the comparison.
    const QImage::Format compared = c.keepsAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QString difference = firstDifference(source.convertToFormat(compared), decoded.convertToFormat(compared));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

// The cases cover each source format, a single pixel, widths whose rows do not end on a 4-byte
// boundary, and a tall, narrow picture; the last lambda makes each name the test's suffix.
INSTANTIATE_TEST_SUITE_P(Formats, PngRoundTrip,
    testing::Values(RoundTripCase {"rgb32", QImage::Format_RGB32, {64, 48}, false},
        RoundTripCase {"argb32", QImage::Format_ARGB32, {64, 48}, true},
        RoundTripCase {"premultiplied", QImage::Format_ARGB32_Premultiplied, {40, 30}, true},
        RoundTripCase {"rgba8888", QImage::Format_RGBA8888, {40, 30}, true},
        RoundTripCase {"rgb888", QImage::Format_RGB888, {33, 21}, false},
        RoundTripCase {"grayscale", QImage::Format_Grayscale8, {31, 9}, false},
        RoundTripCase {"indexed", QImage::Format_Indexed8, {17, 13}, false},
        RoundTripCase {"rgb16", QImage::Format_RGB16, {19, 7}, false},
        RoundTripCase {"onePixel", QImage::Format_RGB32, {1, 1}, false},
        RoundTripCase {"onePixelAlpha", QImage::Format_ARGB32, {1, 1}, true},
        RoundTripCase {"oddWidth", QImage::Format_RGB32, {1001, 3}, false},
        RoundTripCase {"oddWidthAlpha", QImage::Format_ARGB32, {999, 5}, true},
        RoundTripCase {"tall", QImage::Format_RGB32, {3, 700}, false}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// The zlib stream of a PNG file: its IDAT chunks joined.
QByteArray imageData(QByteArrayView png)
{
    QByteArray data;
    // Chunks start after the 8-byte signature; each one is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence the step of length + 12.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.sliced(at + 4, 4) == "IDAT")
            data += png.sliced(at + 8, length).toByteArray();
        at += length + 12;
    }
    return data;
}

// Large enough to be compressed in several bands: flat areas, text, a noisy
// photo and plain random bytes (which deflate keeps uncompressed).
QImage largeScreenshot(QImage::Format format)
{
    // The odd size, 1603 by 1201, keeps rows and bands from lining up with round numbers.
    QImage image(1603, 1201, QImage::Format_ARGB32);
    image.fill(QColor(236, 238, 242));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 240, 1201), QColor(40, 42, 50));
    painter.setPen(Qt::black);
    for (int y = 20; y < 1200; y += 18)
        painter.drawText(260, y, QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog").arg(y));
    painter.end();
    quint32 seed = 99;
    for (int y = 300; y < 900; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 900; x < 1603; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            // Between rows 300 and 599 a noisy gradient; from 600 to 899 random colours, opaque up
            // to row 749 and fully transparent after it.
            row[x] = y < 600 ? qRgba(qBound(0, x / 7 + noise, 255), qBound(0, y / 5 + noise, 255), 128, 255)
                             : (seed >> 8) | (y < 750 ? 0xff000000u : 0u);
        }
    }
    for (int y = 950; y < 1201; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 1603; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = (seed >> 8) | 0xff000000u;
        }
    }
    for (int x = 0; x < 200; ++x)
        image.setPixel(x, 1100, qRgba(x, 0, 0, x)); // some transparency
    return image.convertToFormat(format);
}

QImage largeFlat(QImage::Format format)
{
    QImage image(1500, 1000, format);
    image.fill(QColor(20, 120, 220, 200));
    return image;
}

TEST(ImageCodecTest, LargePicturesRoundTripExactly)
{
    for (const QImage &source : {largeScreenshot(QImage::Format_RGB32), largeScreenshot(QImage::Format_ARGB32),
             largeFlat(QImage::Format_RGB32), largeFlat(QImage::Format_ARGB32)}) {
        const QImage::Format format = source.format();
        const auto png = encodePng(source);
        ASSERT_TRUE(png.has_value());

        // The whole stream is one valid zlib stream, checksum included.
        const QByteArray stream = imageData(*png);
        // The PNG scanline has one filter byte plus RGB or RGBA; for the 1603-wide RGB screenshot,
        // (1603 × 3 + 1) × 1201 = 5,776,810 bytes.
        const size_t bytesPerPixel = format == QImage::Format_ARGB32 ? 4 : 3;
        const size_t expectedSize = (size_t(source.width()) * bytesPerPixel + 1) * size_t(source.height());
        std::vector<uint8_t> inflated(expectedSize);
        size_t inflatedSize = 0;
        // Inflating exactly to expectedSize also checks the Adler-32 checksum, which the zlib
        // wrapper carries.
        libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
        const libdeflate_result result = libdeflate_zlib_decompress(
            decompressor, stream.constData(), size_t(stream.size()), inflated.data(), inflated.size(), &inflatedSize);
        libdeflate_free_decompressor(decompressor);
        EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
        EXPECT_EQ(inflatedSize, expectedSize);

        const QImage::Format compared = format == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        const QString difference
            = firstDifference(source.convertToFormat(compared), decodePng(*png).convertToFormat(compared));
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }
}

// A tray program encodes a screen now and then, on worker threads, and
// writes the bytes to a file: once the heaps' free memory goes back, as the
// idle program has it go, neither the encoder's working memory (about 30 MB
// for this picture) nor the encoded bytes (about 3 MB) stay with it. Bytes
// freed into the heap of a thread other than the main one would stay at the
// top of that heap, where giving back free memory does not reach.
TEST(ImageCodecTest, EncodingLeavesNoMemoryBehindOnceGivenBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator replaces glibc's heap";
#endif
    // 3840 by 2160 gives the working memory of a full 4K screen.
    const QImage screen = largeScreenshot(QImage::Format_RGB32).scaled(3840, 2160);
    // Freed memory is returned before the baseline, so memory left over from building the picture
    // is not counted against the encoder.
    ProcessMemory::giveBackFreeMemory();
    const double before = test::anonymousResidentMiB();
    for (int round = 0; round < 4; ++round)
        std::thread([&] { EXPECT_TRUE(encodePng(screen).has_value()); }).join();
    ProcessMemory::giveBackFreeMemory();
    // A slack of 2 MiB, well below the 3 MB of one encoded file, allows for noise in the
    // measurement.
    EXPECT_LT(test::anonymousResidentMiB(), before + 2)
        << test::anonymousResidentMiB() - before << " MiB more than before the encodings";
}

// A tall scrolling capture is encoded in a working memory that does not
// grow with the picture: with the process's address space capped at much
// less than the picture's own size above what it holds, its file is still
// made, and whole. (Encoding it whole once took three quarters of its size
// again, and a fallback more still.)
TEST(ImageCodecTest, ATallPictureIsEncodedInMemoryThatDoesNotGrowWithIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps the address space the cap counts";
#endif
    // 1838 x 28,500, 200 MB: rows of text-like runs, as a long page gives.
    QImage tall(1838, 28500, QImage::Format_RGB32);
    // In every 18 rows the first 12 are text-like: a pixel goes dark when the top four bits of
    // seed are below 5, i.e. 5 times in 16, and blue shifts with each band of 18.
    quint32 seed = 7;
    for (int y = 0; y < tall.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(tall.scanLine(y));
        for (int x = 0; x < tall.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = (y % 18 < 12 && (seed >> 28) < 5) ? qRgb(30, 30, (y / 18) % 256) : qRgb(250, 250, 250);
        }
    }
    std::optional<EncodedImage> png;
    {
        // 128 << 20 is 134,217,728 bytes, against 1838 × 28500 × 4 = 209,532,000 bytes of pixels;
        // the cap lives only within the braces, so the decode below runs without it.
        const AddressSpaceCap cap(128 << 20);
        png = encodePng(tall);
    }
    ASSERT_TRUE(png.has_value());
    QImageReader reader;
    QBuffer buffer;
    buffer.setData(png->toByteArray());
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    // QImageReader counts this limit in megabytes; 1024 leaves room for the roughly 200 MB decoded
    // picture.
    reader.setAllocationLimit(1024);
    const QImage decoded = reader.read();
    const QString difference = firstDifference(tall, decoded.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

// Memory running out on one of the encoder's worker threads makes the
// encoding fail and say so; the program lives on to write its other
// captures. (A failed allocation there once ended the program.) The
// encoding runs in a child process, where every allocation on a thread other
// than the calling one fails.
TEST(ImageCodecTest, MemoryRunningOutOnAWorkerFailsTheEncodingAndNotTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer supplies its own allocation operators";
#else
    const QImage screen = largeScreenshot(QImage::Format_RGB32);
    // The failing allocator runs in a child so the test process's own threads keep working; the
    // child's exit code carries the outcome.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Arms the allocator with the child's own id, so only the encoder's other threads see
        // failures.
        failingAllocationsElsewhere = std::this_thread::get_id();
        const bool encoded = encodePng(screen).has_value();
        failingAllocationsElsewhere = std::thread::id();
        // _exit skips the child's copies of the test framework's and Qt's shutdown; exit code 0
        // means the encoding reported failure, which is the expected outcome.
        _exit(encoded ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal, not a false result, is what this line catches.
    ASSERT_TRUE(WIFEXITED(status)) << "the encoding ended the program with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the encoding succeeded with no memory for its workers";
    // And with the memory, on the same workers, it is whole.
    EXPECT_EQ(decodePng(*encodePng(screen)).convertToFormat(QImage::Format_RGB32), screen);
#endif
}

TEST(ImageCodecTest, PictureThatOnlyCouldHoldAlphaIsWrittenAsRgb)
{
    // The format could hold alpha, but every pixel is opaque, so the encoder should write RGB.
    QImage opaque(20, 10, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(10, 200, 30));
    const auto png = encodePng(opaque);
    ASSERT_TRUE(png.has_value());
    // The colour type in the header: 2 is RGB, 6 is RGBA.
    EXPECT_EQ(png->view().at(25), 2);
    const QImage decoded = decodePng(*png);
    EXPECT_FALSE(decoded.hasAlphaChannel());
    EXPECT_EQ(decoded.pixel(19, 9), qRgb(10, 200, 30));
}

TEST(ImageCodecTest, FilesSayThePicturesDensityTimesItsPixelRatio)
{
    // A viewer then shows a 2x capture at the size it had on screen.
    const struct {
        double pixelRatio;
        // dpi is the expected density in the file: for example 5669 dots per meter is 5669 ×
        // 0.0254 ≈ 144 dpi, and a pixel ratio of 2 doubles it to 288.
        int dotsPerMeter; // 0: the picture's default, 96 dpi
        double dpi;
    } cases[] = {
        {1, 0, 96},
        {2, 0, 192},
        {1.25, 0, 120},
        {1, 5669, 144},
        {2, 5669, 288},
    };
    for (const auto &c : cases) {
        QImage image = pattern({8, 8}, QImage::Format_RGB32);
        image.setDevicePixelRatio(c.pixelRatio);
        if (c.dotsPerMeter) {
            image.setDotsPerMeterX(c.dotsPerMeter);
            image.setDotsPerMeterY(c.dotsPerMeter);
        }
        const QImage png = decodePng(*encodePng(image));
        // The JPEG encoder must write the same density, so each decoded picture is checked in both
        // directions.
        const QImage jpeg = QImage::fromData(*encodeJpeg(image, 0.9), "JPEG");
        for (const QImage &decoded : {png, jpeg}) {
            EXPECT_NEAR(decoded.dotsPerMeterX() * 0.0254, c.dpi, 0.5) << c.pixelRatio << " " << c.dotsPerMeter;
            EXPECT_NEAR(decoded.dotsPerMeterY() * 0.0254, c.dpi, 0.5) << c.pixelRatio << " " << c.dotsPerMeter;
        }
    }
}

TEST(ImageCodecTest, NullPictureGivesNothing)
{
    // Both encoders return an empty optional for a null image rather than bytes.
    EXPECT_FALSE(encodePng(QImage()).has_value());
    EXPECT_FALSE(encodeJpeg(QImage(), 0.9).has_value());
}

// Another program reads our files the same way: ImageMagick's raw RGBA dump
// must equal the picture's own bytes.
TEST(ImageCodecTest, AnotherReaderSeesTheSamePixels)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        const QImage source = pattern({101, 37}, format);
        const QString path = QDir(test::testTempDir()).filePath(QStringLiteral("other-reader.png"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodePng(source)->toByteArray());
        file.close();

        QProcess convert;
        // RGBA:- has ImageMagick write raw 8-bit RGBA to standard output, with no header.
        convert.start(
            QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGBA:-")});
        ASSERT_TRUE(convert.waitForFinished(20000)) << convert.errorString().toStdString();
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        const QByteArray rgba = convert.readAllStandardOutput();

        const QImage expected = source.convertToFormat(QImage::Format_RGBA8888);
        QByteArray expectedBytes;
        for (int y = 0; y < expected.height(); ++y)
            expectedBytes.append(reinterpret_cast<const char *>(expected.constScanLine(y)), expected.width() * 4);
        EXPECT_EQ(rgba.size(), expectedBytes.size());
        EXPECT_TRUE(rgba == expectedBytes) << "format " << format;
    }
}

// Averages the absolute red, green and blue differences over all pixels, on a 0–255 scale; it
// reads b at a's coordinates, so callers check sizes first.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * left.width() * left.height());
}

QImage smoothPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 60, 200));
    gradient.setColorAt(1, QColor(240, 200, 40));
    painter.fillRect(image.rect(), gradient);
    // A flat near-white square on the gradient adds sharp edges, where JPEG error is largest.
    painter.fillRect(QRect(10, 10, size.width() / 3, size.height() / 3), QColor(250, 250, 250));
    return image;
}

TEST(ImageCodecTest, JpegDecodesCloseToTheSource)
{
    for (const QImage::Format format :
        {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGBX8888, QImage::Format_ARGB32}) {
        const QImage source = smoothPicture({161, 97}).convertToFormat(format);
        const auto jpeg = encodeJpeg(source, 0.9);
        ASSERT_TRUE(jpeg.has_value());
        const QImage decoded = QImage::fromData(*jpeg, "JPEG");
        ASSERT_EQ(decoded.size(), source.size());
        EXPECT_LT(meanDifference(source, decoded), 2.0) << "format " << format;
    }
}

TEST(ImageCodecTest, JpegOfGreyPictureStaysGrey)
{
    const QImage source = pattern({40, 20}, QImage::Format_Grayscale8);
    const QImage decoded = QImage::fromData(*encodeJpeg(source, 0.95), "JPEG");
    ASSERT_EQ(decoded.size(), source.size());
    EXPECT_TRUE(decoded.isGrayscale());
}

TEST(ImageCodecTest, JpegShowsTransparentPartsWhite)
{
    QImage source(32, 16, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    QPainter(&source).fillRect(QRect(0, 0, 16, 16), QColor(0, 0, 0));
    const QImage decoded = QImage::fromData(*encodeJpeg(source, 0.9), "JPEG");
    ASSERT_EQ(decoded.size(), source.size());
    // Column 28 lies in the transparent right half and must decode near white; column 4 lies in
    // the black square.
    EXPECT_GT(qGray(decoded.pixel(28, 8)), 245);
    EXPECT_LT(qGray(decoded.pixel(4, 8)), 10);
}

TEST(ImageCodecTest, JpegQualityTradesSizeForFidelity)
{
    const QImage source = pattern({200, 120}, QImage::Format_RGB32);
    const auto low = encodeJpeg(source, 0.3);
    const auto high = encodeJpeg(source, 1.0);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
    // At quality 1.0 the error must be lower than at 0.3, while the file is larger.
    EXPECT_LT(meanDifference(source, QImage::fromData(*high, "JPEG")),
        meanDifference(source, QImage::fromData(*low, "JPEG")));
    // Out-of-range qualities are clamped, not refused.
    EXPECT_TRUE(encodeJpeg(source, -1).has_value());
    EXPECT_TRUE(encodeJpeg(source, 7).has_value());
}

} // namespace

namespace {

QByteArray deflateRaw(const QByteArray &input, int level)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    // The buffer starts at libdeflate's worst-case bound and is cut to the real size afterwards.
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor, size_t(input.size()))), '\0');
    const size_t size = libdeflate_deflate_compress(
        compressor, input.constData(), size_t(input.size()), out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    out.resize(qsizetype(size));
    return out;
}

std::optional<QByteArray> inflateRaw(const QByteArray &stream, qsizetype capacity)
{
    // One spare byte makes an output longer than expected succeed and then fail the comparison,
    // where an exact fit would return an error instead.
    QByteArray out(capacity + 1, '\0');
    size_t size = 0;
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    const libdeflate_result result = libdeflate_deflate_decompress(
        decompressor, stream.constData(), size_t(stream.size()), out.data(), size_t(out.size()), &size);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    out.resize(qsizetype(size));
    return out;
}

// Uses the top byte of each linear congruential step, so the same seed always gives the same
// bytes.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    return bytes;
}

TEST(DeflateJoinTest, JoinedStreamsInflateToTheirContentsInOrder)
{
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "row " + QByteArray::number(i * 37 % 1000) + ": the quick brown fox\n";
    // Levels and contents that give fixed-code, stored and dynamic blocks,
    // and streams ending at every bit position of their last byte.
    const QList<QPair<QByteArray, int>> parts = {
        {"hello, hello, hello", 6},
        {QByteArray(71, 'a'), 6},
        {"hello, hello, hello, hello, hello", 9},
        {"abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz", 1},
        {QByteArray(), 1},
        {randomBytes(70000, 1), 0},
        {text, 1},
        {randomBytes(20000, 2), 1},
        {"a", 9},
        {text.left(5000), 12},
        {QByteArray(100000, 'x'), 1},
    };
    for (const bool reversed : {false, true}) {
        QList<QByteArray> streams;
        QByteArray expected;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Joining in both orders puts each kind of stream, including the empty one, at the
            // start, in the middle and at the end.
            const auto &[input, level] = parts[reversed ? parts.size() - 1 - i : i];
            streams.append(deflateRaw(input, level));
            expected += input;
        }
        const auto joined = detail::joinDeflateStreams(streams);
        ASSERT_TRUE(joined.has_value());
        // expected.size() is the exact length the joined stream must inflate to.
        const auto inflated = inflateRaw(*joined, expected.size());
        ASSERT_TRUE(inflated.has_value());
        EXPECT_TRUE(*inflated == expected);
    }
}

TEST(DeflateJoinTest, DamagedStreamsAreRefused)
{
    const QByteArray good = deflateRaw(randomBytes(3000, 3) + QByteArray(3000, 'y'), 6);
    // A truncated stream, a stream with a trailing byte, a short run of arbitrary bytes and an
    // empty array, each placed before a good stream.
    const QList<QByteArray> damaged
        = {good.left(good.size() / 2), good + "\x01", QByteArray("\xff\xff\xff\xff", 4), QByteArray()};
    for (const QByteArray &stream : damaged)
        EXPECT_FALSE(detail::joinDeflateStreams({stream, good}).has_value()) << stream.size();
    // The last stream is taken as it is.
    EXPECT_TRUE(detail::joinDeflateStreams({good, good.left(3)}).has_value());
}

} // namespace
