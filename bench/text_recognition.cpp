// Recognising the text of a 1920x1080 screenshot of 13 px UI text: the
// recogniser on one core and on all of them, the first recognition of a
// process (engines made on the way) and later ones, against Tesseract's own
// page layout with one engine (what its command line does); and an automatic
// redaction of the same screenshot.
#include "TaskTiming.h"
#include "editor/interaction/AutoRedaction.h"
#include "imaging/TextLineFinder.h"
#include "ocr/PiiDetectionService.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/TextFixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <tesseract/baseapi.h>

#include <omp.h>

#include <sys/resource.h>

#include <memory>
#include <optional>

using namespace framelark;
using framelark::bench::finish;
using framelark::bench::processCpuSeconds;
using framelark::test::TextFixture;

namespace {

const TextFixture &fixture(TextFixture::Theme theme)
{
    static const TextFixture light = TextFixture::render(13, TextFixture::Theme::light);
    static const TextFixture dark = TextFixture::render(13, TextFixture::Theme::dark);
    return theme == TextFixture::Theme::dark ? dark : light;
}

std::vector<RecognizedLine> recognise(TextRecognizer &recognizer, const QImage &image)
{
    return finish(
        recognizer.recognize(image, {TextRecognitionRequest::Effort::accurate, {QStringLiteral("en-US")}, true}));
}

double accuracy(const TextFixture &f, const std::vector<RecognizedLine> &lines)
{
    QList<TextFixture::Reading> readings;
    for (const RecognizedLine &line : lines)
        readings.append({line.text, line.box});
    return f.characterAccuracy(readings);
}

void report(benchmark::State &state, double cpu, double accuracyShare, std::size_t lines)
{
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["chars_right_pct"] = accuracyShare * 100;
    state.counters["lines"] = double(lines);
}

// args: workers (0: one per core), dark theme.
void BM_Recognition(benchmark::State &state)
{
    const TextFixture &f = fixture(state.range(1) ? TextFixture::Theme::dark : TextFixture::Theme::light);
    TesseractTextRecognizer recognizer(int(state.range(0)));
    std::vector<RecognizedLine> lines = recognise(recognizer, f.image); // engines made before timing
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        lines = recognise(recognizer, f.image);
        cpu += processCpuSeconds() - before;
    }
    report(state, cpu, accuracy(f, lines), lines.size());
}
BENCHMARK(BM_Recognition)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"workers", "dark"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// A new recogniser each time: its workers start and make their engines, as
// in the first text capture of a process.
void BM_FirstRecognition(benchmark::State &state)
{
    const TextFixture &f = fixture(TextFixture::Theme::light);
    std::vector<RecognizedLine> lines;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        TesseractTextRecognizer recognizer(int(state.range(0)));
        lines = recognise(recognizer, f.image);
        cpu += processCpuSeconds() - before;
    }
    report(state, cpu, accuracy(f, lines), lines.size());
}
BENCHMARK(BM_FirstRecognition)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("workers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_LineFinding(benchmark::State &state)
{
    const QImage gray = TextLineFinder::grayImage(fixture(TextFixture::Theme::light).image);
    std::size_t count = 0;
    for (auto _ : state)
        count = TextLineFinder::findLines(gray).size();
    state.counters["lines"] = double(count);
}
BENCHMARK(BM_LineFinding)->Unit(benchmark::kMillisecond);

// An automatic redaction of the screenshot, warm: the reading with the
// redaction's own request (English and Vietnamese) and the detection of
// personal data. args: workers (0: one per core).
void BM_AutoRedaction(benchmark::State &state)
{
    const TextFixture &f = fixture(TextFixture::Theme::light);
    TesseractTextRecognizer recognizer(int(state.range(0)));
    const PiiDetectionService detection(QStringList {QStringLiteral("US")});
    const AutoRedaction::Services services {&recognizer, &detection};
    EditorAction ending = finish(AutoRedaction::run(services, f.image)); // engines made before timing
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        ending = finish(AutoRedaction::run(services, f.image));
        cpu += processCpuSeconds() - before;
    }
    const auto *completed = std::get_if<EditorActions::AutoRedactCompleted>(&ending);
    if (!completed) {
        state.SkipWithError("the redaction failed");
        return;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["effects"] = double(completed->effects.size());
}
BENCHMARK(BM_AutoRedaction)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("workers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// Waits `ms` with the event loop running, as the program does while the
// user drags out a region.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A text capture on one core, timed from the release of the mouse to the
// text: the first of a process (a new recogniser), or the first after the
// engines were closed for want of use (their expiry shortened to a second
// and waited out with the event loop running, as the program waits). With
// `prepared`, the hot key announced it and the user dragged for 0.6 s, as the
// program does; without, the engine is made after the release.
void BM_FirstCapture(benchmark::State &state)
{
    const bool afterIdle = state.range(0) != 0;
    const bool prepared = state.range(1) != 0;
    const TextFixture &f = fixture(TextFixture::Theme::light);
    // A region a user drags out over a page: 700 x 300 pixels of 13 px text.
    const QImage region = f.image.copy(QRect(TextFixture::sidebarWidth + 20, 20, 700, 300));
    const TextRecognitionRequest request {TextRecognitionRequest::Effort::accurate, {QStringLiteral("en-US")}, true};
    std::optional<TesseractTextRecognizer> kept;
    if (afterIdle)
        kept.emplace(1, QString(), std::chrono::milliseconds(1000));
    std::size_t lines = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<TesseractTextRecognizer> fresh;
        TesseractTextRecognizer *recognizer = nullptr;
        if (afterIdle) {
            recognizer = &*kept;
            recognise(*recognizer, region);
            while (recognizer->engineCount() > 0)
                runEventsFor(100);
        } else {
            fresh.emplace(1);
            recognizer = &*fresh;
        }
        if (prepared) {
            recognizer->prepare(request);
            runEventsFor(600);
        }
        state.ResumeTiming();
        const double before = processCpuSeconds();
        lines = finish(recognizer->recognize(region, request)).size();
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_FirstCapture)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"after_idle", "prepared"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Tesseract's own page layout and recognition with one engine, warm.
void BM_TesseractPageLayout(benchmark::State &state)
{
    const TextFixture &f = fixture(TextFixture::Theme::light);
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI api;
    const QByteArray path = TesseractTextRecognizer::defaultDataPath().toLocal8Bit();
    if (api.Init(path.constData(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        state.SkipWithError("no English data");
        return;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const QImage gray = TextLineFinder::grayImage(f.image);
    std::vector<RecognizedLine> lines;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        lines.clear();
        api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
        api.SetSourceResolution(96);
        api.Recognize(nullptr);
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
                if (text)
                    lines.push_back({QString::fromUtf8(text.get()).trimmed(), 1,
                        QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        cpu += processCpuSeconds() - before;
    }
    report(state, cpu, accuracy(f, lines), lines.size());
}
BENCHMARK(BM_TesseractPageLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A redaction logs every line it reads.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.info=false"));
    benchmark::AddCustomContext("cores", std::to_string(QThread::idealThreadCount()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
