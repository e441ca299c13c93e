// Recognising the text of a 1920x1080 screenshot of 13 px UI text: the
// recogniser on one core and on all of them, the first recognition of a
// process (engines made on the way) and later ones, against Tesseract's own
// page layout with one engine (what its command line does); and an automatic
// redaction of the same screenshot.
//
// BM_ReadingCorpus reads regions of terminals, web pages, tables and code as
// their programs draw them (tests/support/ReadingCorpus.h) as a text capture
// reads them, and each with the Tesseract command line (`tesseract crop.png -
// --psm 6` and its default mode, when it is installed), and prints per kind
// the characters read right, the lines lost, the lines out of order and the
// lines indented wrongly, and the time from the release to the text (median
// and 95th percentile) with the processor time each reading took.
// FRAMELARK_CORPUS_DUMP=<folder> writes each crop with its true text and the
// three readings there. BM_Screenshots reads regions cut from screenshots of
// real programs the same way.
#include "Percentile.h"
#include "TaskTiming.h"
#include "editor/interaction/AutoRedaction.h"
#include "imaging/TextLineFinder.h"
#include "ocr/OCRService.h"
#include "ocr/OCRSettings.h"
#include "ocr/PiiDetectionService.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/ReadingCorpus.h"
#include "support/TextFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <tesseract/baseapi.h>

#include <omp.h>

#include <sys/resource.h>

#include <memory>
#include <optional>

using namespace framelark;
using framelark::bench::finish;
using framelark::bench::percentile;
using framelark::bench::processCpuSeconds;
using framelark::test::ReadingCorpus;
using framelark::test::ReadingScore;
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
        recognizer.recognize(image, {TextRecognitionRequest::Effort::accurate, {QStringLiteral("en-US")}, true}))
        .lines;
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
        lines = finish(recognizer->recognize(region, request)).lines.size();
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

// The command line's reading of each crop, in one mode ("" for its
// default), several crops at once, each on one thread as the command line
// runs by itself; empty when it is not installed.
QStringList commandLineReadings(const QStringList &crops, const QString &mode)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (program.isEmpty())
        return {};
    return QtConcurrent::blockingMapped<QStringList>(crops, [&](const QString &crop) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        QStringList arguments {crop, QStringLiteral("-")};
        if (!mode.isEmpty())
            arguments << QStringLiteral("--psm") << mode;
        process.start(program, arguments);
        process.waitForFinished(120000);
        return QString::fromUtf8(process.readAllStandardOutput());
    });
}

struct KindScore {
    double characters = 0;
    double right = 0;
    int lines = 0;
    int lost = 0;
    int outOfOrder = 0;
    int indentation = 0;
    // Lines lost that the command line (either mode) read.
    int lostWhereKept = 0;

    void add(const ReadingCorpus::Sample &sample, const ReadingScore &score)
    {
        double length = 0;
        for (const QString &line : sample.lines)
            length += double(line.simplified().size());
        characters += length;
        right += score.charactersRight * length;
        lines += score.lines;
        lost += score.linesLost;
        outOfOrder += score.linesOutOfOrder;
        indentation += score.indentationErrors;
    }
    double percent() const { return characters > 0 ? 100 * right / characters : 0; }
};

// Reads every crop of the corpus as a text capture does (the recogniser on
// as many cores as the program takes, its engines made before), three times,
// and with the command line.
void BM_ReadingCorpus(benchmark::State &state)
{
    const QList<ReadingCorpus::Sample> &samples = ReadingCorpus::samples();
    QTemporaryDir folder;
    const QString dump = qEnvironmentVariable("FRAMELARK_CORPUS_DUMP");
    if (!dump.isEmpty())
        QDir().mkpath(dump);
    QStringList crops;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        crops << folder.filePath(QStringLiteral("%1.png").arg(i));
        samples[i].image.save(crops.back());
    }
    const QStringList block = commandLineReadings(crops, QStringLiteral("6"));
    const QStringList automatic = commandLineReadings(crops, QString());
    const bool withCommandLine = !block.isEmpty();

    TesseractTextRecognizer recognizer;
    SettingsWriter settingsFile(folder.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    OCRSettings settings(settingsFile);
    OCRService service(recognizer, settings);
    finish(service.recognizeText(samples.front().image)); // engines made before timing
    QStringList ours;
    QList<double> times;
    // Per kind: the time from the release to the text, and the processor
    // time the reading took on all threads (which the machine's load does
    // not stretch).
    std::map<ReadingCorpus::Kind, QList<double>> kindTimes;
    std::map<ReadingCorpus::Kind, double> kindCpu;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            ours.clear();
            for (const ReadingCorpus::Sample &sample : samples) {
                const double cpuBefore = processCpuSeconds();
                QElapsedTimer timer;
                timer.start();
                ours << finish(service.recognizeText(sample.image)).text;
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                times << ms;
                kindTimes[sample.kind] << ms;
                kindCpu[sample.kind] += (processCpuSeconds() - cpuBefore) * 1000;
            }
        }
    }

    std::map<ReadingCorpus::Kind, std::array<KindScore, 3>> kinds;
    std::fprintf(stdout, "\n%-52s %8s %8s %8s\n", "crop (characters right %)", "ours", "psm 6", "default");
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const ReadingCorpus::Sample &sample = samples[i];
        const QStringList readings {ours[i], block.value(i), automatic.value(i)};
        std::array<ReadingScore, 3> scores;
        for (std::size_t reader = 0; reader < 3; ++reader) {
            scores[reader] = test::scoreReading(sample.lines, sample.monospace, readings[qsizetype(reader)]);
            kinds[sample.kind][reader].add(sample, scores[reader]);
        }
        for (const int line : scores[0].lost) {
            if (withCommandLine && (!scores[1].lost.contains(line) || !scores[2].lost.contains(line)))
                ++kinds[sample.kind][0].lostWhereKept;
        }
        std::fprintf(stdout, "%-52s %8.1f %8.1f %8.1f\n", qUtf8Printable(sample.name), 100 * scores[0].charactersRight,
            100 * scores[1].charactersRight, 100 * scores[2].charactersRight);
        if (!dump.isEmpty()) {
            const QString stem = QDir(dump).filePath(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
            sample.image.save(stem + QStringLiteral(".png"));
            const QStringList names {
                QStringLiteral("truth"), QStringLiteral("ours"), QStringLiteral("psm6"), QStringLiteral("default")};
            const QStringList texts {sample.lines.join(u'\n'), readings[0], readings[1], readings[2]};
            for (qsizetype k = 0; k < names.size(); ++k) {
                QFile file(stem + QStringLiteral(".") + names[k] + QStringLiteral(".txt"));
                if (file.open(QIODevice::WriteOnly))
                    file.write((sample.name + QStringLiteral("\n") + texts[k] + QStringLiteral("\n")).toUtf8());
            }
        }
    }

    std::fprintf(stdout, "\n%-26s %22s %6s %20s %13s %17s %18s %17s\n", "kind", "chars right % (ours,", "lines",
        "lost (ours,", "ours lost,", "out of order", "indentation", "release to text");
    std::fprintf(stdout, "%-26s %22s %6s %20s %13s %17s %18s %17s\n", "", "psm 6, default)", "", "psm 6, default)",
        "CLI kept", "(ours, psm 6, def)", "(ours, psm 6, def)", "ms p50, p95, cpu");
    for (const ReadingCorpus::Kind kind : ReadingCorpus::kinds()) {
        const std::array<KindScore, 3> &k = kinds[kind];
        const QList<double> &kindTime = kindTimes[kind];
        std::fprintf(stdout, "%-26s %6.1f %6.1f %6.1f %8d %6d %6d %6d %13d %5d %5d %5d %6d %5d %5d %6.0f %5.0f %5.0f\n",
            qUtf8Printable(ReadingCorpus::kindName(kind)), k[0].percent(), k[1].percent(), k[2].percent(), k[0].lines,
            k[0].lost, k[1].lost, k[2].lost, k[0].lostWhereKept, k[0].outOfOrder, k[1].outOfOrder, k[2].outOfOrder,
            k[0].indentation, k[1].indentation, k[2].indentation, percentile(kindTime, 0.5), percentile(kindTime, 0.95),
            kindTime.isEmpty() ? 0.0 : kindCpu[kind] / double(kindTime.size()));
        std::string key = ReadingCorpus::kindName(kind).toStdString();
        std::replace_if(
            key.begin(), key.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        state.counters[key + "_pct"] = k[0].percent();
    }
    if (!withCommandLine)
        std::fprintf(stdout, "(the Tesseract command line is not installed: its columns are empty)\n");
    state.counters["release_to_text_p50_ms"] = percentile(times, 0.5);
    state.counters["release_to_text_p95_ms"] = percentile(times, 0.95);
    double cpu = 0;
    for (const auto &[kind, ms] : kindCpu)
        cpu += ms;
    state.counters["cpu_ms_per_read"] = times.isEmpty() ? 0 : cpu / double(times.size());
}
BENCHMARK(BM_ReadingCorpus)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Regions cut from screenshots of real programs, read as the corpus is:
// FRAMELARK_SCREENSHOTS=<folder> reads each NAME.png there whose true text
// is in NAME.txt (monospaced when NAME starts with "mono-"), and prints per
// picture the characters read right and the lines lost, ours and the
// command line's.
void BM_Screenshots(benchmark::State &state)
{
    const QString folder = qEnvironmentVariable("FRAMELARK_SCREENSHOTS");
    if (folder.isEmpty()) {
        state.SkipWithError("FRAMELARK_SCREENSHOTS names no folder");
        return;
    }
    const QDir dir(folder);
    QStringList crops;
    for (const QString &name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        crops << dir.filePath(name);
    const QStringList block = commandLineReadings(crops, QStringLiteral("6"));
    const QStringList automatic = commandLineReadings(crops, QString());
    QTemporaryDir settingsFolder;
    TesseractTextRecognizer recognizer;
    SettingsWriter settingsFile(settingsFolder.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    OCRSettings settings(settingsFile);
    OCRService service(recognizer, settings);
    QStringList ours;
    for (auto _ : state) {
        ours.clear();
        for (const QString &crop : crops)
            ours << finish(service.recognizeText(QImage(crop))).text;
    }
    std::fprintf(stdout, "\n%-40s %22s %20s\n", "picture", "chars right % (ours,", "lines lost (ours,");
    std::fprintf(stdout, "%-40s %22s %20s\n", "", "psm 6, default)", "psm 6, default)");
    for (qsizetype i = 0; i < crops.size(); ++i) {
        QFile truthFile(crops[i].chopped(4) + QStringLiteral(".txt"));
        if (!truthFile.open(QIODevice::ReadOnly))
            continue;
        const QStringList truth = QString::fromUtf8(truthFile.readAll()).split(u'\n');
        const QString name = QFileInfo(crops[i]).completeBaseName();
        const bool monospace = name.startsWith(QStringLiteral("mono-"));
        const QStringList readings {ours[i], block.value(i), automatic.value(i)};
        std::array<ReadingScore, 3> scores;
        for (std::size_t reader = 0; reader < 3; ++reader)
            scores[reader] = test::scoreReading(truth, monospace, readings[qsizetype(reader)]);
        std::fprintf(stdout, "%-40s %6.1f %6.1f %6.1f %6d %6d %6d\n", qUtf8Printable(name),
            100 * scores[0].charactersRight, 100 * scores[1].charactersRight, 100 * scores[2].charactersRight,
            scores[0].linesLost, scores[1].linesLost, scores[2].linesLost);
        QFile out(crops[i].chopped(4) + QStringLiteral(".ours"));
        if (out.open(QIODevice::WriteOnly))
            out.write(ours[i].toUtf8());
    }
}
BENCHMARK(BM_Screenshots)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A redaction logs every line it reads.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.info=false\nframelark.*.debug=false"));
    benchmark::AddCustomContext("cores", std::to_string(QThread::idealThreadCount()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
