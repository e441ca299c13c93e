// PNG and JPEG encoding of large screenshots: our encoders against QImage's.
#include "BenchMain.h"
#include "ScreenshotLike.h"
#include "platform/ImageCodec.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>

namespace {

const QImage &picture(int width, int height)
{
    static std::map<std::pair<int, int>, QImage> pictures;
    auto &image = pictures[{width, height}];
    if (image.isNull())
        image = framelark::bench::screenshotLike(width, height);
    return image;
}

QByteArray qtEncode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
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
        size = png ? png->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    reportSize(state, size);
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

} // namespace

int main(int argc, char **argv)
{
    return framelark::bench::runPictureBenchmarks(argc, argv);
}
