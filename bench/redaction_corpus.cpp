// Automatic redaction and text capture over a corpus of rendered UI text
// (tests/support/UiTextCorpus): every installed corpus font at 9 to 16 px,
// light and dark, a block of source code in every monospace one, an office
// program's contacts sheet at 11 and 13 px, its rows of cells at 11 to 16 px
// and a text editor's notes at a tight line spacing.
// Redaction: the share of lines holding personal data whose ink ends up
// wholly under an effect (recall), and the share of plain lines with ink
// under one (needless hides), in all and per font. Reading: how the
// recogniser's confidences spread over lines read right, read wrong and read
// from no text at all, and what a threshold keeps of each.
//
//   build/bench/framelark_bench_redaction_corpus [--workers N] [--verbose]
//       [--only <font family, or "code", "sheet", "contacts" or "editor">]
//       [--save <folder for the pictures>]
//   build/bench/framelark_bench_redaction_corpus --picture <screenshot.png>...
//       [--save <folder for the pictures>]
//
// With --picture, each screenshot is redacted as the editor's Redact does
// it and nothing else runs: for each line read in the screenshot, whether it
// holds personal data and how much of its box ends up under an effect; then
// every line read again in the redacted picture, marked where it still holds
// personal data. The redacted picture is saved as "<name> redacted.png" in
// the --save folder (beside the screenshot without one).
//
// The URW fonts come with the Debian package fonts-urw-base35, the
// Liberation fonts with fonts-liberation2: the corpus run needs every font
// of the corpus, and stops naming the packages to install when one is
// missing, so that its figures are over the same pictures everywhere. It
// says which font files it drew (the pictures chosen with --only).

#include "TaskTiming.h"
#include "editor/interaction/AutoRedaction.h"
#include "editor/rendering/FilterManager.h"
#include "ocr/PiiDetectionService.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/TextFixture.h"
#include "support/UiTextCorpus.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <optional>

using namespace framelark;
using framelark::bench::finish;
using framelark::bench::processCpuSeconds;
using framelark::test::UiTextCorpus;

namespace {

int workers = 0;
bool verbose = false;
QString onlyFamily;
QString saveFolder;

TesseractTextRecognizer &recognizer()
{
    static TesseractTextRecognizer instance(workers);
    return instance;
}

// One picture of the corpus: a setup and how its lines are drawn.
struct Sample {
    UiTextCorpus::Setup setup;
    std::function<UiTextCorpus()> draw;
    QString name;
};

QList<Sample> chosenSamples()
{
    QList<Sample> list;
    const auto add = [&](const UiTextCorpus::Setup &setup, std::function<UiTextCorpus()> draw, const QString &name) {
        if (!setup.family.isEmpty()
            && (onlyFamily.isEmpty() || setup.family == onlyFamily || name.endsWith(u' ' + onlyFamily)))
            list.append({setup, std::move(draw), name});
    };
    for (const UiTextCorpus::Setup &setup : UiTextCorpus::setups())
        add(setup, [setup] { return UiTextCorpus::render(setup, UiTextCorpus::entries()); }, setup.name());
    for (const UiTextCorpus::Setup &setup : UiTextCorpus::codeSetups())
        add(setup, [setup] { return UiTextCorpus::render(setup, UiTextCorpus::codeEntries()); },
            setup.name() + QStringLiteral(" code"));
    // An office program's contacts sheet (a grid, grey headers, red waves
    // under links and addresses) and a text editor's notes at its own tight
    // line spacing, lines of digits and capitals beside lower-case ones.
    for (const UiTextCorpus::Theme theme : {UiTextCorpus::Theme::light, UiTextCorpus::Theme::dark}) {
        for (const int size : {11, 13}) {
            const UiTextCorpus::Setup sans = UiTextCorpus::liberation(QStringLiteral("Sans"), size, theme);
            add(sans, [sans] { return UiTextCorpus::sheet(sans, UiTextCorpus::sheetEntries()); },
                sans.name() + QStringLiteral(" sheet"));
        }
        // Its rows of cells: a name, an e-mail address, a phone number, a
        // link cut at its cell's edge and a note.
        for (const int size : {11, 13, 16}) {
            const UiTextCorpus::Setup sans = UiTextCorpus::liberation(QStringLiteral("Sans"), size, theme);
            add(sans,
                [sans] {
                    return UiTextCorpus::sheet(
                        sans, UiTextCorpus::contactRows(), UiTextCorpus::contactColumns(sans.pixelSize));
                },
                sans.name() + QStringLiteral(" contacts"));
        }
        const UiTextCorpus::Setup nimbus = UiTextCorpus::font(
            QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"), 16, theme);
        add(nimbus, [nimbus] { return UiTextCorpus::editor(nimbus, UiTextCorpus::noteEntries(), 17); },
            nimbus.name() + QStringLiteral(" editor"));
        const UiTextCorpus::Setup serif = UiTextCorpus::liberation(QStringLiteral("Serif"), 13, theme);
        add(serif, [serif] { return UiTextCorpus::editor(serif, UiTextCorpus::noteEntries(), 15); },
            serif.name() + QStringLiteral(" editor"));
    }
    return list;
}

struct Tally {
    int hidden = 0;
    int personal = 0;
    int needless = 0;
    int plain = 0;
};

void BM_RedactionCorpus(benchmark::State &state)
{
    const PiiDetectionService detection(PiiDetectionService::phoneRegions());
    const AutoRedaction::Services services {&recognizer(), &detection};
    for (auto _ : state) {
        Tally all;
        QMap<QString, Tally> byFont;
        QMap<QString, QPair<int, int>> byKind; // hidden, all
        QMap<QString, QPair<int, int>> bySetup; // misses, needless
        double seconds = 0;
        for (const Sample &sample : chosenSamples()) {
            const UiTextCorpus::Setup &setup = sample.setup;
            const UiTextCorpus corpus = sample.draw();
            if (!saveFolder.isEmpty())
                corpus.image.save(saveFolder + u'/' + sample.name + QStringLiteral(".png"));
            const double before = processCpuSeconds();
            const EditorAction ending = finish(AutoRedaction::run(services, corpus.image));
            seconds += processCpuSeconds() - before;
            const auto *completed = std::get_if<EditorActions::AutoRedactCompleted>(&ending);
            if (!completed) {
                state.SkipWithError("a redaction failed");
                return;
            }
            // What the redaction read, for telling why a line was missed.
            std::vector<RecognizedLine> read;
            if (verbose)
                read = finish(recognizer().recognize(corpus.image, AutoRedaction::recognitionRequest())).lines;
            const auto readingOf = [&](const UiTextCorpus::Line &line) {
                QStringList texts;
                for (const RecognizedLine &r : read) {
                    if (line.inkBox.contains(r.box.center()))
                        texts.append(QStringLiteral("%1 (%2)").arg(r.text).arg(double(r.confidence), 0, 'f', 2));
                }
                return texts.join(QStringLiteral(" | "));
            };
            QList<QRectF> covers;
            for (const EffectAnnotation &effect : completed->effects)
                covers.append(QRectF(effect.rect.x, effect.rect.y, effect.rect.width, effect.rect.height));
            if (!saveFolder.isEmpty()) {
                QImage marked = corpus.image;
                QPainter painter(&marked);
                painter.setPen(Qt::green);
                for (const RecognizedLine &r : read)
                    painter.drawRect(r.box);
                painter.setPen(Qt::red);
                for (const QRectF &cover : covers)
                    painter.drawRect(cover);
                painter.end();
                // Ink a personal line leaves uncovered, in magenta.
                for (const UiTextCorpus::Line &line : corpus.lines) {
                    if (!line.entry.personal())
                        continue;
                    for (const QPoint &p : line.ink) {
                        const QPointF centre(p.x() + 0.5, p.y() + 0.5);
                        if (std::none_of(covers.begin(), covers.end(), [&](const QRectF &r) { return r.contains(centre); }))
                            marked.setPixel(p, qRgb(255, 0, 255));
                    }
                }
                marked.save(saveFolder + u'/' + sample.name + QStringLiteral(" covers.png"));
            }
            int misses = 0;
            int extra = 0;
            Tally &font = byFont[setup.family];
            for (const UiTextCorpus::Line &line : corpus.lines) {
                // An empty line of code has nothing to hide or to spare.
                if (line.ink.isEmpty())
                    continue;
                const double share = UiTextCorpus::coveredShare(line, covers);
                if (line.entry.personal()) {
                    ++all.personal;
                    ++font.personal;
                    // Two stray pixels of a glyph's edge tell nothing.
                    const bool whole = (1 - share) * double(line.ink.size()) <= 2.5;
                    all.hidden += whole ? 1 : 0;
                    font.hidden += whole ? 1 : 0;
                    auto &kind = byKind[line.entry.kind];
                    kind.first += whole ? 1 : 0;
                    ++kind.second;
                    if (!whole) {
                        ++misses;
                        if (verbose)
                            std::fprintf(stderr, "  missed (%3.0f%% covered) %s: %s\n      read as: %s\n",
                                share * 100, qUtf8Printable(sample.name), qUtf8Printable(line.entry.text),
                                qUtf8Printable(readingOf(line)));
                    }
                } else {
                    ++all.plain;
                    ++font.plain;
                    const bool touched = share > 0.05;
                    all.needless += touched ? 1 : 0;
                    font.needless += touched ? 1 : 0;
                    if (touched) {
                        ++extra;
                        if (verbose)
                            std::fprintf(stderr, "  needless (%3.0f%% covered) %s: %s\n      read as: %s\n",
                                share * 100, qUtf8Printable(sample.name), qUtf8Printable(line.entry.text),
                                qUtf8Printable(readingOf(line)));
                    }
                }
            }
            bySetup[sample.name] = {misses, extra};
        }
        std::fprintf(stderr, "\nredaction over %lld pictures, %d personal and %d plain lines\n",
            static_cast<long long>(bySetup.size()), all.personal, all.plain);
        for (auto it = byFont.cbegin(); it != byFont.cend(); ++it)
            std::fprintf(stderr, "  %-20s %4d of %4d hidden (%.1f%%), %3d of %4d plain touched\n",
                qUtf8Printable(it.key()), it->hidden, it->personal, 100.0 * it->hidden / std::max(1, it->personal),
                it->needless, it->plain);
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            std::fprintf(stderr, "  %-9s %4d of %4d hidden (%.1f%%)\n", qUtf8Printable(it.key()), it->first,
                it->second, 100.0 * it->first / std::max(1, it->second));
        for (auto it = bySetup.cbegin(); it != bySetup.cend(); ++it) {
            if (it->first || it->second)
                std::fprintf(stderr, "  %-32s %d missed, %d needless\n", qUtf8Printable(it.key()), it->first,
                    it->second);
        }
        state.counters["recall_pct"] = 100.0 * all.hidden / std::max(1, all.personal);
        state.counters["needless_pct"] = 100.0 * all.needless / std::max(1, all.plain);
        state.counters["cpu_s_per_picture"] = seconds / std::max<qsizetype>(1, bySetup.size());
    }
}
BENCHMARK(BM_RedactionCorpus)->Iterations(1)->Unit(benchmark::kSecond);

// Each drawn line against what the text capture's reading (accurate,
// English) made of it: its confidence, and whether it came back within 2 %
// of its characters. Readings under no drawn line (icons, specks) are junk.
void BM_ReadingConfidence(benchmark::State &state)
{
    const TextRecognitionRequest request {TextRecognitionRequest::Effort::accurate, {QStringLiteral("en-US")}, true};
    const QList<double> thresholds {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    for (auto _ : state) {
        QList<float> right;
        QList<float> wrong;
        QList<float> junk;
        double seconds = 0;
        int pictures = 0;
        QMap<int, QPair<int, int>> bySize; // right, all
        for (const Sample &sample : chosenSamples()) {
            const UiTextCorpus::Setup &setup = sample.setup;
            const UiTextCorpus corpus = sample.draw();
            const double before = processCpuSeconds();
            const std::vector<RecognizedLine> lines = finish(recognizer().recognize(corpus.image, request)).lines;
            seconds += processCpuSeconds() - before;
            ++pictures;
            for (const RecognizedLine &read : lines) {
                const QPoint centre = read.box.center();
                const auto owner = std::find_if(corpus.lines.begin(), corpus.lines.end(),
                    [&](const UiTextCorpus::Line &l) { return l.inkBox.adjusted(-2, -2, 2, 2).contains(centre); });
                if (owner == corpus.lines.end()) {
                    junk.append(read.confidence);
                    if (verbose)
                        std::fprintf(stderr, "  junk %.2f %s: %s\n", double(read.confidence),
                            qUtf8Printable(sample.name), qUtf8Printable(read.text));
                    continue;
                }
                // A line's reading starts at its ink: the indentation is no
                // part of it.
                const QString drawn = owner->entry.text.trimmed();
                const int errors = test::editDistance(read.text, drawn);
                const bool good = errors * 50 <= drawn.size();
                (good ? right : wrong).append(read.confidence);
                bySize[setup.pixelSize].first += good ? 1 : 0;
                ++bySize[setup.pixelSize].second;
                if (verbose && !good)
                    std::fprintf(stderr, "  wrong %.2f %s: %s | %s\n", double(read.confidence),
                        qUtf8Printable(sample.name), qUtf8Printable(owner->entry.text), qUtf8Printable(read.text));
            }
        }
        const auto kept = [](const QList<float> &values, double threshold) {
            return 100.0 * double(std::count_if(values.begin(), values.end(),
                               [&](float v) { return v >= float(threshold); }))
                / double(std::max<qsizetype>(1, values.size()));
        };
        std::fprintf(stderr, "\nreading: %lld lines right, %lld wrong, %lld junk\n",
            static_cast<long long>(right.size()), static_cast<long long>(wrong.size()),
            static_cast<long long>(junk.size()));
        for (auto it = bySize.cbegin(); it != bySize.cend(); ++it)
            std::fprintf(stderr, "  %2d px: %4d of %4d read right\n", it.key(), it->first, it->second);
        std::fprintf(stderr, "  threshold  right kept  wrong kept  junk kept\n");
        for (const double t : thresholds)
            std::fprintf(stderr, "  %9.2f  %9.1f%%  %9.1f%%  %8.1f%%\n", t, kept(right, t), kept(wrong, t),
                kept(junk, t));
        state.counters["right_lines"] = double(right.size());
        state.counters["wrong_lines"] = double(wrong.size());
        state.counters["junk_lines"] = double(junk.size());
        state.counters["cpu_s_per_picture"] = seconds / std::max(1, pictures);
    }
}
BENCHMARK(BM_ReadingConfidence)->Iterations(1)->Unit(benchmark::kSecond);

// The lines of a screenshot read and what Redact makes of them (see the
// top of this file). Returns false when a picture cannot be read or
// redacted.
bool redactPictures(const QStringList &files)
{
    const PiiDetectionService detection(PiiDetectionService::phoneRegions());
    const AutoRedaction::Services services {&recognizer(), &detection};
    const auto readAndFind = [&](const QImage &picture) {
        const QList<TextObservation> lines = finish(AutoRedaction::recognizeText(recognizer(), picture));
        std::vector<QString> kinds;
        const Size size {double(picture.width()), double(picture.height())};
        for (const TextObservation &line : lines) {
            const QList<RedactionRegion> found = detection.detectPII({line}, size);
            kinds.push_back(found.isEmpty() ? QString() : rawValue(found.front().piiType));
        }
        return std::pair {lines, kinds};
    };
    bool fine = true;
    for (const QString &file : files) {
        const QImage picture(file);
        if (picture.isNull()) {
            std::fprintf(stderr, "%s: not a picture\n", qUtf8Printable(file));
            fine = false;
            continue;
        }
        const EditorAction ending = finish(AutoRedaction::run(services, picture));
        const auto *completed = std::get_if<EditorActions::AutoRedactCompleted>(&ending);
        if (!completed) {
            std::fprintf(stderr, "%s: the redaction failed\n", qUtf8Printable(file));
            fine = false;
            continue;
        }
        QList<QRectF> covers;
        for (const EffectAnnotation &effect : completed->effects)
            covers.append(QRectF(effect.rect.x, effect.rect.y, effect.rect.width, effect.rect.height));
        const QRectF whole(picture.rect());
        const auto boxOf = [&](const TextObservation &o) {
            const Rect n = flipY(o.boundingBox, 1.0);
            return QRectF(n.x * whole.width(), n.y * whole.height(), n.width * whole.width(), n.height * whole.height());
        };
        // The share of a box under the covers, sampled at its pixels' centres.
        const auto coveredShare = [&](const QRectF &box) {
            const QRect pixels = box.toAlignedRect();
            int inside = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QPointF centre(x + 0.5, y + 0.5);
                    inside += std::any_of(covers.begin(), covers.end(), [&](const QRectF &r) { return r.contains(centre); })
                        ? 1
                        : 0;
                }
            return double(inside) / double(std::max(1, pixels.width() * pixels.height()));
        };
        std::printf("== %s: %lld effects\n", qUtf8Printable(file), static_cast<long long>(covers.size()));
        const auto [before, beforeKinds] = readAndFind(picture);
        for (qsizetype i = 0; i < before.size(); ++i)
            std::printf("  %-8s %3.0f%% covered  %s\n", beforeKinds[std::size_t(i)].isEmpty() ? "plain" : qUtf8Printable(beforeKinds[std::size_t(i)]),
                100 * coveredShare(boxOf(before[i])), qUtf8Printable(before[i].text));
        const RedactionNoise key(RedactionNoise::Key {QRandomGenerator::system()->generate64(),
            QRandomGenerator::system()->generate64()});
        const QImage redacted = FilterManager().applyingEffects(picture, completed->effects, key);
        const QFileInfo info(file);
        const QString out = (saveFolder.isEmpty() ? info.absolutePath() : saveFolder) + u'/' + info.completeBaseName()
            + QStringLiteral(" redacted.png");
        if (!redacted.save(out)) {
            std::fprintf(stderr, "%s: could not be written\n", qUtf8Printable(out));
            fine = false;
        }
        std::printf("-- read again in %s\n", qUtf8Printable(out));
        const auto [after, afterKinds] = readAndFind(redacted);
        for (qsizetype i = 0; i < after.size(); ++i)
            std::printf("  %-8s %s\n", afterKinds[std::size_t(i)].isEmpty() ? "" : qUtf8Printable(afterKinds[std::size_t(i)]),
                qUtf8Printable(after[i].text));
    }
    return fine;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=false\nframelark.*.info=false"));
    QStringList rest;
    QStringList pictures;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--workers" && i + 1 < argc)
            workers = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == u"--verbose")
            verbose = true;
        else if (arg == u"--save" && i + 1 < argc)
            saveFolder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--only" && i + 1 < argc)
            onlyFamily = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--picture" && i + 1 < argc)
            pictures.append(QString::fromLocal8Bit(argv[++i]));
        else
            rest.append(arg);
    }
    if (!pictures.isEmpty())
        return redactPictures(pictures) ? 0 : 1;
    if (const QStringList missing = UiTextCorpus::missingFontPackages(); !missing.isEmpty()) {
        std::fprintf(stderr, "The corpus needs fonts that are not installed; install %s\n",
            qUtf8Printable(missing.join(QLatin1Char(' '))));
        return 1;
    }
    QStringList drawn;
    for (const Sample &sample : chosenSamples())
        if (!drawn.contains(sample.setup.fontFile))
            drawn.append(sample.setup.fontFile);
    if (drawn.isEmpty()) {
        std::fprintf(stderr, "No picture of the corpus is drawn in \"%s\"\n", qUtf8Printable(onlyFamily));
        return 1;
    }
    std::fprintf(stderr, "fonts drawn:\n");
    for (const QString &file : std::as_const(drawn))
        std::fprintf(stderr, "  %s (%s)\n", qUtf8Printable(file), qUtf8Printable(UiTextCorpus::font(file, 13, {}).family));
    std::vector<QByteArray> kept;
    for (const QString &arg : rest)
        kept.push_back(arg.toLocal8Bit());
    std::vector<char *> pointers;
    for (QByteArray &arg : kept)
        pointers.push_back(arg.data());
    int count = int(pointers.size());
    benchmark::AddCustomContext("cores", std::to_string(QThread::idealThreadCount()));
    benchmark::Initialize(&count, pointers.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
