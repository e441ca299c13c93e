// The editor's pixels on a 3840x2160 screenshot: the effect filters on a
// 1920x1080 area against a plain separable Gaussian, and the final render of
// a framed document with effects and annotations. Each figure also comes as
// "passes": its time divided by one read-modify-write pass over the same
// pixels, measured in the same run. Arguments ending in 1 run on one thread,
// in 0 on every core. One-thread figures are the processor time of the whole
// process (Qt's painter spreads large fills over threads of its own, which
// this counts too), so that other work on a busy machine does not count; the
// others are wall time.
#include "BenchMain.h"
#include "PoolThreads.h"
#include "ScreenshotLike.h"
#include "editor/model/EditorState.h"
#include "editor/rendering/DocumentRenderer.h"
#include "editor/rendering/FilterManager.h"
#include "editor/rendering/WallpaperImageCache.h"
#include "imaging/ParallelRows.h"
#include "support/FixedNoise.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

using namespace framelark;

namespace {

// Seconds of wall time, or of the process's processor time.
class Stopwatch
{
public:
    explicit Stopwatch(bool processorTime = false)
        : m_processorTime(processorTime)
        , m_start(now())
    { }
    double seconds() const { return now() - m_start; }

private:
    double now() const
    {
        timespec t {};
        clock_gettime(m_processorTime ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    bool m_processorTime;
    double m_start;
};

const QSize screen(3840, 2160);
const QRect area(960, 540, 1920, 1080);

const QImage &screenshot()
{
    static const QImage image = bench::screenshotLike(screen.width(), screen.height());
    return image;
}

// A memory pass, the unit the figures are given in: one single-thread
// read-modify-write pass over a rectangle of a picture. Each round of a
// benchmark times one next to its own work, so that a machine whose load
// changes during the run still gives a fair ratio.
class MemoryPass
{
public:
    MemoryPass(QSize size, QRect rect)
        : m_image(size, QImage::Format_ARGB32_Premultiplied)
        , m_rect(rect)
    {
        m_image.fill(0x80808080u);
    }

    void time()
    {
        const Stopwatch watch(true);
        for (int y = m_rect.top(); y <= m_rect.bottom(); ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(m_image.scanLine(y)) + m_rect.x();
            for (int x = 0; x < m_rect.width(); ++x)
                row[x] ^= 0x01010101u;
        }
        benchmark::DoNotOptimize(m_image.constBits());
        m_total += watch.seconds();
        ++m_rounds;
    }

    // The work's total time in passes, and one pass in milliseconds.
    void report(benchmark::State &state, double workSeconds) const
    {
        state.counters["passes"] = workSeconds / m_total;
        state.counters["pass_ms"] = m_total / std::max(m_rounds, 1) * 1000;
    }

private:
    QImage m_image;
    QRect m_rect;
    double m_total = 0;
    int m_rounds = 0;
};

EffectAnnotation obfuscation(const QRect &rect, ObfuscateMode mode, double intensity)
{
    EffectAnnotation effect;
    effect.rect = Rect::fromQRectF(QRectF(rect));
    effect.style.mode = mode;
    effect.style.intensity = intensity;
    effect.style.seed = 0x5EED;
    return effect;
}

// Args: mode (ObfuscateMode), intensity, one thread (1) or all (0).
void BM_Effect(benchmark::State &state)
{
    const bench::PoolThreads threads(state.range(2) == 1);
    const EffectAnnotation effect = obfuscation(area, ObfuscateMode(state.range(0)), double(state.range(1)));
    QImage image = screenshot().copy();
    MemoryPass pass(screen, area);
    double total = 0;
    for (auto _ : state) {
        // Each round starts from the untouched area (not timed).
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(image.scanLine(y) + 4 * area.x(), screenshot().constScanLine(y) + 4 * area.x(),
                4 * std::size_t(area.width()));
        pass.time();
        const Stopwatch watch(state.range(2) == 1);
        FilterManager().applyEffects(image, {effect}, test::fixedNoise());
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    pass.report(state, total);
}

// A plain separable Gaussian (3 sigma each side, floating point, edges
// repeated), one thread: what the fast blur is measured against.
void BM_NaiveGaussian(benchmark::State &state)
{
    const double sigma = double(state.range(0));
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += kernel[std::size_t(k + radius)] = float(std::exp(-k * k / (2 * sigma * sigma)));
    for (float &w : kernel)
        w /= sum;
    QImage image = screenshot().copy();
    const int rows = area.height() + 2 * radius;
    std::vector<float> across(std::size_t(rows) * area.width() * 4);
    MemoryPass pass(screen, area);
    double total = 0;
    for (auto _ : state) {
        pass.time();
        const Stopwatch watch(true);
        for (int r = 0; r < rows; ++r) {
            const uchar *line = image.constScanLine(std::clamp(area.top() - radius + r, 0, screen.height() - 1));
            float *out = across.data() + std::size_t(r) * area.width() * 4;
            for (int x = 0; x < area.width(); ++x)
                for (int c = 0; c < 4; ++c) {
                    float s = 0;
                    for (int k = -radius; k <= radius; ++k)
                        s += kernel[std::size_t(k + radius)]
                            * line[4 * std::clamp(area.left() + x + k, 0, screen.width() - 1) + c];
                    out[4 * x + c] = s;
                }
        }
        for (int y = 0; y < area.height(); ++y) {
            uchar *line = image.scanLine(area.top() + y) + 4 * area.left();
            for (int i = 0; i < area.width() * 4; ++i) {
                float s = 0;
                for (int k = 0; k <= 2 * radius; ++k)
                    s += kernel[std::size_t(k)] * across[(std::size_t(y + k) * area.width()) * 4 + std::size_t(i)];
                line[i] = uchar(std::lround(s));
            }
        }
        const double seconds = watch.seconds();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    pass.report(state, total);
}

// A 3840x2160 screenshot framed on a gradient with a shadow and rounded
// corners, three blurred areas and twenty annotations.
EditorState richDocument(bool withEffects, bool withAnnotations)
{
    EditorState state = EditorState::fromImage(screenshot(), DocumentDefaults {});
    state.canvas.padding = 80;
    state.canvas.background = BackgroundStyle::gradient(GradientConfig::linear(
        {Color::rgb(1.0, 0.6, 0.4), Color::rgb(1.0, 0.35, 0.5), Color::rgb(0.55, 0.23, 0.6)}, 45));
    state.image.cornerRadius = 16;
    state.shadow = {true, {0, 10}, 30, 0.5f, Color::black()};
    if (withEffects)
        state.list<EffectAnnotation>() = {obfuscation(QRect(200, 300, 800, 450), ObfuscateMode::blurSmooth, 10),
            obfuscation(QRect(1500, 900, 800, 450), ObfuscateMode::blurSmooth, 10),
            obfuscation(QRect(2600, 1500, 800, 450), ObfuscateMode::blurSmooth, 10)};
    if (!withAnnotations)
        return state;
    for (int i = 0; i < 5; ++i) {
        ArrowAnnotation arrow;
        arrow.startPoint = {200.0 + 600 * i, 200};
        arrow.endPoint = {500.0 + 600 * i, 700};
        arrow = arrow.withVariant(CaseList<ArrowVariant>::cases[std::size_t(i % 4)]);
        state.list<ArrowAnnotation>().append(arrow);
    }
    for (int i = 0; i < 4; ++i) {
        ShapeAnnotation shape;
        shape.rect = {300.0 + 800 * i, 1000, 500, 300};
        shape.shapeType = i % 2 ? ShapeType::ellipse : ShapeType::rectangle;
        state.list<ShapeAnnotation>().append(shape);
    }
    for (int i = 0; i < 3; ++i) {
        LineAnnotation line;
        line.startPoint = {100.0, 1500.0 + 100 * i};
        line.endPoint = {3700.0, 1600.0 + 100 * i};
        state.list<LineAnnotation>().append(line);
    }
    for (int i = 0; i < 4; ++i) {
        CounterAnnotation counter;
        counter.position = {300.0 + 900 * i, 1900};
        counter.number = i + 1;
        state.list<CounterAnnotation>().append(counter);
    }
    for (int i = 0; i < 4; ++i) {
        TextAnnotation text;
        text.position = {200.0 + 900 * i, 2000};
        text.text = QStringLiteral("Step %1: look here, then there").arg(i + 1);
        text.userWidth = 300;
        state.list<TextAnnotation>().append(text);
    }
    return state;
}

// Args: with effects (1/0), with annotations (1/0), one thread (1) or all (0).
void BM_FinalRender(benchmark::State &state)
{
    const bench::PoolThreads threads(state.range(2) == 1);
    const EditorState document = richDocument(state.range(0) == 1, state.range(1) == 1);
    WallpaperImageCache wallpapers;
    const QSize output = DocumentRenderer::render(document, test::fixedNoise(), wallpapers).size();
    MemoryPass pass(output, QRect(QPoint(0, 0), output));
    double total = 0;
    for (auto _ : state) {
        pass.time();
        const Stopwatch watch(state.range(2) == 1);
        const QImage picture = DocumentRenderer::render(document, test::fixedNoise(), wallpapers);
        const double seconds = watch.seconds();
        benchmark::DoNotOptimize(picture.constBits());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    pass.report(state, total);
    state.counters["threads"]
        = state.range(2) == 1 ? 1 : std::min(usableCores(), QThreadPool::globalInstance()->maxThreadCount());
}

// With --benchmark_repetitions, the best round as well: on a machine busy
// with other work it comes closest to what the work itself costs.
double best(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void effects(benchmark::internal::Benchmark *bench)
{
    for (int single : {1, 0}) {
        bench->Args({int(ObfuscateMode::blurSmooth), 10, single});
        bench->Args({int(ObfuscateMode::blurSmooth), 30, single});
        bench->Args({int(ObfuscateMode::blurSecure), 25, single});
        bench->Args({int(ObfuscateMode::blurSecure), 50, single});
        bench->Args({int(ObfuscateMode::pixelate), 20, single});
    }
    bench->ArgNames({"mode", "intensity", "one_thread"})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->ComputeStatistics("min", best);
}

BENCHMARK(BM_Effect)->Apply(effects);
BENCHMARK(BM_NaiveGaussian)
    ->Arg(10)
    ->ArgName("sigma")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2)
    ->ComputeStatistics("min", best);
BENCHMARK(BM_FinalRender)
    ->ArgNames({"effects", "annotations", "one_thread"})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", best);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "framelark.*.debug=false");
    return framelark::bench::runPictureBenchmarks(argc, argv);
}
