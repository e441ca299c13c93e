// PNG and JPEG encoding of large screenshots: our encoders against QImage's.
// The tall PNG (a scrolling capture of 28,500 rows, as users make them) also
// gives the most memory the encoding held beside the picture ("peak_MiB":
// the process's resident peak over the picture's resident size).
#include "BenchMain.h"
#include "ScreenshotLike.h"
#include "platform/ImageCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// Times PNG and JPEG encoding of generated screenshots through the program's encodePng and
// encodeJpeg and through QImage::save into a memory buffer, at 3840x2160 and 5120x2880. Each
// benchmark reports the encoded byte count of its last iteration. Pictures are built once per size
// and shared by every benchmark that asks for that size. The tall 1838x28500 case also resets the
// kernel's resident peak before each encode and reports, in MiB, the largest rise of that peak
// over the resident size read just before.
const QImage &picture(int width, int height)
{
    // Keyed by (width, height); operator[] inserts a null image on first use, so isNull marks a
    // size not yet built, and std::map keeps the returned references valid as more sizes are
    // added.
    static std::map<std::pair<int, int>, QImage> pictures;
    auto &image = pictures[{width, height}];
    if (!image.isNull())
        return image;
    if (height <= 2880) {
        image = framelark::bench::screenshotLike(width, height);
        return image;
    }
    // A tall capture: screens of a page one under the other.
    image = QImage(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // Strips of 1080 rows; the last is cut short: for 28500 rows, 26 full strips end at 28080 and
    // the final one is 420 rows.
    for (int y = 0; y < height; y += 1080)
        painter.drawImage(0, y, framelark::bench::screenshotLike(width, std::min(1080, height - y)));
    return image;
}

QByteArray qtEncode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A quality of -1 leaves the format's default in place.
    image.save(&buffer, format, quality);
    return bytes;
}

void reportSize(benchmark::State &state, qsizetype bytes)
{
    state.counters["bytes"] = double(bytes);
}

void BM_PngOurs(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    for (auto _ : state) {
        const auto png = framelark::encodePng(image);
        // A failed encode shows up as a size of 0.
        size = png ? png->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    reportSize(state, size);
}

// Resident KiB of the process, now or at its peak since the last reset.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line reads like "VmHWM:   123456 kB": the text after the field name, trimmed, up to the
    // first space is the number; a missing file or field gives -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_PngOursTall(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    double peak = 0;
    for (auto _ : state) {
        const qint64 before = statusKiB("VmRSS:");
        resetResidentPeak();
        {
            const auto png = framelark::encodePng(image);
            size = png ? png->size() : 0;
            benchmark::DoNotOptimize(size);
        }
        peak = std::max(peak, double(statusKiB("VmHWM:") - before) / 1024);
    }
    reportSize(state, size);
    state.counters["peak_MiB"] = peak;
}

void BM_PngQt(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    for (auto _ : state) {
        size = qtEncode(image, "PNG", -1).size();
        benchmark::DoNotOptimize(size);
    }
    reportSize(state, size);
}

void BM_JpegOurs(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    for (auto _ : state) {
        const auto jpeg = framelark::encodeJpeg(image, 0.9);
        size = jpeg ? jpeg->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    reportSize(state, size);
}

void BM_JpegQt(benchmark::State &state)
{
    const QImage &image = picture(int(state.range(0)), int(state.range(1)));
    qsizetype size = 0;
    for (auto _ : state) {
        size = qtEncode(image, "JPEG", 90).size();
        benchmark::DoNotOptimize(size);
    }
    reportSize(state, size);
}

void sizes(benchmark::internal::Benchmark *bench)
{
    bench->Args({3840, 2160})->Args({5120, 2880})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PngOurs)->Apply(sizes);
BENCHMARK(BM_PngQt)->Apply(sizes);
BENCHMARK(BM_JpegOurs)->Apply(sizes);
BENCHMARK(BM_JpegQt)->Apply(sizes);
BENCHMARK(BM_PngOursTall)->Args({1838, 28500})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return framelark::bench::runPictureBenchmarks(argc, argv);
}
