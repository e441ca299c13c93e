// What captures cost the user of the real program, beside a minimal Qt
// program doing the same visible work the plainest way (BaselineProgram.h).
// Each is started as a fresh process, with a tray to dock into and a busy
// picture on the screen (another program's window), and driven through its
// hot keys by XTest as a person would drive it; its memory is read from
// /proc and counted at rest (resident memory less what it freed lazily, see
// MemoryAtRest.h). Every benchmark takes the program as its argument:
// 0 Framelark, 1 the baseline, 4 the baseline keeping its card windows (2 and
// 3 are the bare xcb floor, below); run them in turns to interleave them.
//
// Whole-screen captures: each auto-saved after 1 s and its card closed before
// the next; the time from the hot key to the card on screen, the memory
// at rest after each, its peak, and its level a minute after the last card
// closed. Region captures: the time from the hot key to the dimmed overlay on
// screen, and from the release of a drag over it to the card on screen. Each
// series counts the first capture of the fresh process, and ends with one
// capture after a long idle time (--idle seconds, 600 by default, as after a
// coffee break). Start: the time from the program's start to its first
// answer to a hot key (the overlay on screen), the key pressed again and
// again from the start (--starts times), the start's own share of it (that
// time less what the same answer takes once the program runs), and the time
// until the program says it holds its keys.
// Quitting (Framelark only): the
// time from SIGTERM until the process has ended, with and without cards.
//
//   tests/support/run-isolated --display --screen 3840x2160x24 --
//       build/bench/framelark_bench_capture_session [--idle 600] [--captures 20] [--starts 5]
//       [--gaps 3,15,60,300] [--repeats 9] [--program-cores 2-5] [--partner-cores 6-7]
//
// Every capture is also printed as a line of its own on standard error.

#include "BareXcbFloor.h"
#include "BaselineProgram.h"
#include "MemoryAtRest.h"
#include "Percentile.h"
#include "ProgramOutput.h"
#include "XTestDesktop.h"

#include "app/TrayHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using framelark::bench::MemoryFigures;
using framelark::bench::memoryOf;
using framelark::bench::percentile;
using framelark::bench::ProgramOutput;
using framelark::bench::settle;
using framelark::bench::spinUntil;

constexpr const char *backdropArgument = "--backdrop";
constexpr const char *baselineArgument = "--baseline";
constexpr const char *floorArgument = "--floor";

int idleSeconds = 600;
int captureCount = 20;
int startCount = 5;
QList<int> gapSeconds = {3, 15, 60, 300};
int repeatCount = 9;
QString programCores;
QString partnerCores;

enum class Kind { framelark, baseline, floorKeeping, floorFresh, baselineReusingCards };

Kind kindOf(const benchmark::State &state)
{
    return Kind(state.range(0));
}

const char *nameOf(Kind kind)
{
    switch (kind) {
    case Kind::framelark:
        return "framelark";
    case Kind::baseline:
        return "baseline";
    case Kind::floorKeeping:
        return "floor (memory kept)";
    case Kind::floorFresh:
        return "floor (fresh memory)";
    case Kind::baselineReusingCards:
        return "baseline (cards kept)";
    }
    return "";
}

// A busy picture over the whole screen: a gradient under lines of text,
// about as hard to compress as a desktop.
class BackdropWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(1, QColor(230, 140, 60));
        painter.fillRect(QRect(QPoint(0, 0), size()), gradient);
        painter.setPen(QColor(250, 250, 240));
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        for (int y = 20; y < height(); y += 22)
            painter.drawText(QPoint(10 + (y % 7) * 3, y),
                QStringLiteral("%1  The quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                    .arg(y)
                    .repeated(3));
    }
};

// Input, pixels and window events on a connection of the bench's own.
class Desktop : public framelark::bench::XTestDesktop
{
public:
    Desktop()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // The server's screen saver would blank the screen ten minutes into
        // the idle time, and the hot key after it would wait for the whole
        // desktop to be drawn again: a user wakes the screen before capturing.
        xcb_set_screen_saver(m_connection, 0, 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_DEFAULT);
        xcb_flush(m_connection);
    }

    // Control+Super+<key>; the time starts when the key goes down.
    void hotKey(quint32 keysym, QElapsedTimer &timer)
    {
        key(0xffe3, true);
        key(0xffeb, true);
        key(keysym, true);
        timer.start();

        key(keysym, false);
        key(0xffeb, false);
        key(0xffe3, false);
    }

    // Windows the root's children mapped and unmapped since the last call,
    // with their sizes.
    struct Change {
        quint32 window;
        bool mapped;
        QSize size;
    };
    QList<Change> changes()
    {
        QList<Change> list;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                list.append({map->window, true, sizeOf(map->window)});
            } else if (type == XCB_UNMAP_NOTIFY) {
                list.append({reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window, false, {}});
            } else if (type == XCB_DESTROY_NOTIFY) {
                list.append({reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window, false, {}});
            }
            std::free(event);
        }
        return list;
    }
};

// How a program is started beside the bench: the cores it may run on
// (taskset's list, all when empty) and, for the floor, its hot key.
struct Placement {
    QString cores;
    char floorKey = '4';
};

// The real program (or the baseline) on this display, bus and folders, with
// its settings written before it starts; the time since its start.
class Program
{
public:
    explicit Program(double autoSaveSeconds, Kind kind = Kind::framelark, const Placement &placement = {})
    {
        QSettings settings(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Framelark"), QStringLiteral("Framelark"));
        settings.clear();
        settings.setValue(QStringLiteral("exportAutoDismissDelay"), autoSaveSeconds);
        // Past the first run: its window would stand on the screen.
        settings.setValue(QStringLiteral("onboarding.shown"), true);
        settings.sync();
        QStringList command;
        // Another build of the program (one to compare with), when asked.
        if (kind == Kind::framelark)
            command = {qEnvironmentVariable("FRAMELARK_BENCH_PROGRAM", QStringLiteral(FRAMELARK_EXECUTABLE))};
        else if (kind == Kind::baseline || kind == Kind::baselineReusingCards)
            command = {QCoreApplication::applicationFilePath(), QString::fromLatin1(baselineArgument),
                QString::number(autoSaveSeconds), QString::number(kind == Kind::baselineReusingCards ? 1 : 0)};
        else
            command = {QCoreApplication::applicationFilePath(), QString::fromLatin1(floorArgument),
                QString::number(kind == Kind::floorKeeping ? 1 : 0), QString(QLatin1Char(placement.floorKey))};
        // A tool to run the program under (a heap profiler), when asked.
        command = qEnvironmentVariable("FRAMELARK_BENCH_WRAPPER").split(u' ', Qt::SkipEmptyParts) + command;
        if (!placement.cores.isEmpty())
            command = QStringList {QStringLiteral("taskset"), QStringLiteral("-c"), placement.cores} + command;
        m_process.setProgram(command.first());
        m_process.setArguments(command.mid(1));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("framelark.app.debug=true"));
        m_process.setProcessEnvironment(environment);
        m_started.start();
        m_process.start();
        m_process.waitForStarted();
    }
    double sinceStartMs() const { return double(m_started.nsecsElapsed()) / 1e6; }
    ~Program()
    {
        if (const qint64 id = m_process.processId(); id > 0)
            ::kill(pid_t(id), SIGTERM);
        m_process.waitForFinished(5000);
        // The program's log, kept when asked.
        if (const QString path = qEnvironmentVariable("FRAMELARK_BENCH_LOG"); !path.isEmpty()) {
            QFile log(path);
            if (log.open(QIODevice::Append))
                log.write(output().toUtf8());
        }
    }

    qint64 pid() const { return m_process.processId(); }
    // SIGTERM; the time until the process has ended, or -1.
    double terminate()
    {
        QElapsedTimer timer;
        timer.start();
        if (const qint64 id = m_process.processId(); id > 0)
            ::kill(pid_t(id), SIGTERM);
        if (!m_process.waitForFinished(10000))
            return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    QString output() { return m_output.text(); }
    bool ready() { return m_output.waitUntilReady(); }
    // The last "... completed in X ms" line of the program's log.
    double lastGrabMs()
    {
        const auto matches
            = QRegularExpression(QStringLiteral("capture completed in ([0-9.]+)ms")).globalMatch(output());
        double last = 0;
        for (auto it = matches; it.hasNext();)
            last = it.next().captured(1).toDouble();
        return last;
    }

private:
    QProcess m_process;
    ProgramOutput m_output {m_process};
    QElapsedTimer m_started;
};

int desktopFiles()
{
    return int(QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).entryList(QDir::Files).size());
}

struct Session {
    framelark::test::TrayHost tray;
    Desktop desktop;
    QProcess backdrop;
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Where the overlay's dimming is looked for.
    QPoint probe = screen.center();

    bool start(benchmark::State &state)
    {
        backdrop.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(backdropArgument)});
        const bool shown = spinUntil([&] {
            for (const auto &change : desktop.changes())
                if (change.mapped && change.size == screen.size())
                    return true;
            return false;
        });
        if (!shown)
            state.SkipWithError("no backdrop");
        settle(500);
        return shown;
    }
    ~Session()
    {
        backdrop.kill();
        backdrop.waitForFinished();
    }

    // Waits for the program's icon in the tray, its hot keys and then a quiet
    // moment.
    bool dock(Program &program, benchmark::State &state, Kind kind = Kind::framelark)
    {
        const bool hasIcon = kind != Kind::floorKeeping && kind != Kind::floorFresh;
        if ((hasIcon && !spinUntil([&] { return !tray.dockedIcons().isEmpty(); })) || !program.ready()) {
            state.SkipWithError("the program never became ready");
            return false;
        }
        settle(3000);
        return true;
    }

    // Control+Super+`key`, the overlay's dimming, a drag over it from `from`
    // to `to` and its release: the time from the key to the overlay, or -1
    // (with the error said) when none came. `timer` runs from the release.
    double dragOverOverlay(benchmark::State &state, quint32 key, QPoint from, QPoint to, QElapsedTimer &timer)
    {
        const QRgb undimmed = desktop.pixel(probe);
        desktop.changes();
        desktop.hotKey(key, timer);
        if (!spinUntil([&] { return desktop.pixel(probe) != undimmed; })) {
            state.SkipWithError("no overlay");
            return -1;
        }
        const double overlayMs = double(timer.nsecsElapsed()) / 1e6;
        desktop.button(true);
        for (int step = 1; step <= 6; ++step) {
            desktop.pointer(from + (to - from) * step / 6);
            settle(15);
        }
        desktop.changes();
        timer.restart();
        desktop.button(false);
        return overlayMs;
    }

    // Waits for a capture's card to come and go, and for its file on the
    // desktop (more than `files` there): the time from `timer`'s start to
    // the card, or -1 (with the error said) when either never happened.
    double cardUntilSaved(benchmark::State &state, const QElapsedTimer &timer, int files)
    {
        QSet<quint32> cards;
        double shownMs = -1;
        const bool closed = spinUntil([&] {
            for (const auto &change : desktop.changes()) {
                if (change.mapped && change.size.width() < screen.width() / 2) {
                    if (shownMs < 0)
                        shownMs = double(timer.nsecsElapsed()) / 1e6;
                    cards.insert(change.window);
                } else if (!change.mapped) {
                    cards.remove(change.window);
                }
            }
            return shownMs >= 0 && cards.isEmpty() && desktopFiles() > files;
        });
        if (!closed) {
            state.SkipWithError("no card, or it never closed");
            return -1;
        }
        return shownMs;
    }

    // The backdrop, then the program started and ready for its keys, given
    // to `body`; nothing more (with the error said) when either fails.
    void withProgram(
        benchmark::State &state, Kind kind, double autoSaveSeconds, const std::function<void(Program &)> &body)
    {
        if (!start(state))
            return;
        Program program(autoSaveSeconds, kind);
        if (dock(program, state, kind))
            body(program);
    }
};

void BM_WholeScreenCaptures(benchmark::State &state)
{
    const Kind kind = kindOf(state);
    state.SetLabel(nameOf(kind));
    for (auto _ : state) {
        Session session;
        session.withProgram(state, kind, 1.0, [&](Program &program) {
            const MemoryFigures idle = memoryOf(program.pid());
            std::fprintf(stderr, "%s, whole screen %dx%d: idle %.1f MiB (anonymous %.1f, shared %.1f)\n", nameOf(kind),
                session.screen.width(), session.screen.height(), idle.atRest(), idle.anon, idle.shmem);

            QList<double> latencies;
            QList<double> memory;
            const auto capture = [&](const char *label) -> bool {
                const int files = desktopFiles();
                QElapsedTimer timer;
                session.desktop.changes();
                session.desktop.hotKey('6', timer);
                const double shownMs = session.cardUntilSaved(state, timer, files);
                if (shownMs < 0)
                    return false;
                settle(300);
                const MemoryFigures after = memoryOf(program.pid());
                latencies.append(shownMs);
                memory.append(after.atRest());
                std::fprintf(stderr,
                    "  %-12s card after %6.1f ms (grab %5.1f ms)  at rest %6.1f MiB (anonymous %6.1f, shared %5.1f, "
                    "lazily freed %5.1f) peak %6.1f\n",
                    label, shownMs, program.lastGrabMs(), after.atRest(), after.anon, after.shmem, after.lazyFree,
                    after.peak);
                return true;
            };

            for (int i = 0; i < captureCount; ++i)
                if (!capture(i == 0 ? "first" : "next"))
                    return;
            settle(60000);
            const MemoryFigures rested = memoryOf(program.pid());
            std::fprintf(stderr,
                "  a minute later: at rest %.1f MiB, idle + %.1f (anonymous %.1f, shared %.1f, lazily freed %.1f), "
                "peak %.1f\n",
                rested.atRest(), rested.atRest() - idle.atRest(), rested.anon, rested.shmem, rested.lazyFree,
                rested.peak);
            settle(std::max(0, idleSeconds - 60) * 1000);
            if (!capture("after idle"))
                return;

            QList<double> warm = latencies.mid(1, captureCount - 1);
            state.counters["idle_MiB"] = idle.atRest();
            state.counters["after1_MiB"] = memory.value(0);
            state.counters["after2_MiB"] = memory.value(1);
            state.counters["afterN_MiB"] = memory.value(captureCount - 1);
            state.counters["rested_MiB"] = rested.atRest();
            state.counters["peak_MiB"] = memoryOf(program.pid()).peak;
            state.counters["first_ms"] = latencies.first();
            state.counters["warm_p50_ms"] = percentile(warm, 0.5);
            state.counters["after_idle_ms"] = latencies.last();
            state.counters["all_p95_ms"] = percentile(latencies, 0.95);
        });
    }
}

// Hot key, the overlay, a drag over it and its release, the card; the card
// auto-saves after 1 s and goes before the next capture.
void BM_RegionCaptures(benchmark::State &state)
{
    const Kind kind = kindOf(state);
    state.SetLabel(nameOf(kind));
    for (auto _ : state) {
        Session session;
        session.withProgram(state, kind, 1.0, [&](Program &program) {
            const QPoint from = session.probe - QPoint(session.screen.width() / 5, session.screen.height() / 5);
            const QPoint to = session.probe + QPoint(session.screen.width() / 8, session.screen.height() / 8);
            session.desktop.pointer(from);
            const MemoryFigures idle = memoryOf(program.pid());
            std::fprintf(stderr, "%s, region %dx%d: idle %.1f MiB\n", nameOf(kind), session.screen.width(),
                session.screen.height(), idle.atRest());

            QList<double> overlays;
            QList<double> cards;
            const auto capture = [&](const char *label) -> bool {
                const int files = desktopFiles();
                QElapsedTimer timer;
                const double overlayMs = session.dragOverOverlay(state, '4', from, to, timer);
                if (overlayMs < 0)
                    return false;
                const double cardMs = session.cardUntilSaved(state, timer, files);
                if (cardMs < 0)
                    return false;
                session.desktop.pointer(from);
                settle(300);
                overlays.append(overlayMs);
                cards.append(cardMs);
                std::fprintf(stderr,
                    "  %-12s overlay after %6.1f ms, card %6.1f ms after the release  at rest %6.1f MiB\n", label,
                    overlayMs, cardMs, memoryOf(program.pid()).atRest());
                return true;
            };
            for (int i = 0; i < captureCount; ++i)
                if (!capture(i == 0 ? "first" : "next"))
                    return;
            settle(idleSeconds * 1000);
            if (!capture("after idle"))
                return;

            state.counters["idle_MiB"] = idle.atRest();
            state.counters["overlay_first_ms"] = overlays.first();
            state.counters["overlay_warm_p50_ms"] = percentile(overlays.mid(1, captureCount - 1), 0.5);
            state.counters["overlay_after_idle_ms"] = overlays.last();
            state.counters["card_first_ms"] = cards.first();
            state.counters["card_warm_p50_ms"] = percentile(cards.mid(1, captureCount - 1), 0.5);
            state.counters["card_after_idle_ms"] = cards.last();
            state.counters["card_all_p50_ms"] = percentile(cards, 0.5);
            state.counters["card_all_p95_ms"] = percentile(cards, 0.95);
        });
    }
}

// Hot key to the dimmed overlay on screen as a tray program meets it: a fresh
// process, its first capture, then captures after each gap of --gaps seconds
// since its last overlay closed (3, 15, 60 and 300 by default: a capture a
// moment after the last, one after a short pause, one after the program gave
// its screen memory back at rest, one after a coffee), --repeats times each;
// Escape closes each overlay. The program (range 0) runs beside a partner
// (range 1, none when -1), the bare xcb floor in the same states (kinds 2 and
// 3, see BareXcbFloor.h) on Ctrl+Super+9: the two take turns, each key at
// least half a gap after the other's overlay closed, so that neither's work
// after a capture falls into the other's, each on the cores
// --program-cores and --partner-cores give (taskset's lists; all when not
// given). Prints each capture with the memory at rest before its key, the
// median and p95 per gap and their ratio to the partner's, and how far the
// program's memory at rest before the key stood above its idle level (after
// the start, before the first capture).
void BM_OverlayAfterGaps(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const bool paired = state.range(1) >= 0;
    const Kind partnerKind = paired ? Kind(state.range(1)) : kind;
    state.SetLabel(paired ? QStringLiteral("%1 beside %2")
                                .arg(QLatin1String(nameOf(kind)), QLatin1String(nameOf(partnerKind)))
                                .toStdString()
                          : nameOf(kind));
    for (auto _ : state) {
        Session session;
        if (!session.start(state))
            return;
        struct Turn {
            Kind kind;
            std::unique_ptr<Program> program;
            quint32 key;
            MemoryFigures idle;
            QElapsedTimer closed;
            QMap<int, QList<double>> times;
            QMap<int, double> mostAboveIdle;
        };
        QList<std::shared_ptr<Turn>> turns;
        turns.append(std::make_shared<Turn>(
            Turn {kind, std::make_unique<Program>(1.0, kind, Placement {programCores}), '4', {}, {}, {}, {}}));
        if (paired)
            turns.append(std::make_shared<Turn>(Turn {partnerKind,
                std::make_unique<Program>(1.0, partnerKind, Placement {partnerCores, '9'}), '9', {}, {}, {}, {}}));
        for (const auto &turn : turns) {
            if (!session.dock(*turn->program, state, turn->kind))
                return;
            turn->idle = memoryOf(turn->program->pid());
        }
        session.desktop.pointer(session.probe + QPoint(300, 200));
        const auto capture = [&](Turn &turn) -> double {
            const QRgb undimmed = session.desktop.pixel(session.probe);
            QElapsedTimer timer;
            session.desktop.hotKey(turn.key, timer);
            if (!spinUntil([&] { return session.desktop.pixel(session.probe) != undimmed; }))
                return -1;
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            settle(200);
            session.desktop.key(0xff1b, true);
            session.desktop.key(0xff1b, false);
            if (!spinUntil([&] { return session.desktop.pixel(session.probe) == undimmed; }))
                return -1;
            turn.closed.start();
            return ms;
        };
        for (const auto &turn : turns) {
            const double first = capture(*turn);
            if (first < 0) {
                state.SkipWithError("no overlay, or it never closed");
                return;
            }
            std::fprintf(stderr, "%s: first overlay after %.1f ms, idle %.1f MiB\n", nameOf(turn->kind), first,
                turn->idle.atRest());
            state.counters[QStringLiteral("%1first_ms")
                               .arg(turn == turns.first() ? QString() : QStringLiteral("partner_"))
                               .toStdString()]
                = first;
        }
        for (const int gap : gapSeconds) {
            for (int i = 0; i < repeatCount; ++i) {
                for (const auto &turn : turns) {
                    qint64 wait = qint64(gap) * 1000 - turn->closed.elapsed();
                    for (const auto &other : turns)
                        if (other != turn)
                            wait = std::max(wait, qint64(gap) * 500 - other->closed.elapsed());
                    if (wait > 0)
                        settle(int(wait));
                    const double sinceClosed = double(turn->closed.elapsed()) / 1000;
                    const MemoryFigures before = memoryOf(turn->program->pid());
                    const double ms = capture(*turn);
                    if (ms < 0) {
                        state.SkipWithError("no overlay, or it never closed");
                        return;
                    }
                    turn->times[gap].append(ms);
                    const double aboveIdle = before.atRest() - turn->idle.atRest();
                    turn->mostAboveIdle[gap] = std::max(turn->mostAboveIdle.value(gap, aboveIdle), aboveIdle);
                    std::fprintf(stderr,
                        "%s: after %5.1f s overlay after %6.1f ms (before the key: at rest %.1f MiB, idle %+.1f, "
                        "lazily freed %.1f)\n",
                        nameOf(turn->kind), sinceClosed, ms, before.atRest(), aboveIdle, before.lazyFree);
                }
            }
        }
        const std::shared_ptr<Turn> &program = turns.first();
        for (const int gap : gapSeconds) {
            const QList<double> &times = program->times[gap];
            const double median = percentile(times, 0.5);
            const double p95 = percentile(times, 0.95);
            const std::string prefix = QStringLiteral("gap%1_").arg(gap).toStdString();
            state.counters[prefix + "p50_ms"] = median;
            state.counters[prefix + "p95_ms"] = p95;
            state.counters[prefix + "rest_over_idle_MiB"] = program->mostAboveIdle.value(gap);
            QString beside;
            if (turns.size() > 1) {
                const QList<double> &partner = turns.last()->times[gap];
                const double partnerMedian = percentile(partner, 0.5);
                const double partnerP95 = percentile(partner, 0.95);
                state.counters[prefix + "partner_p50_ms"] = partnerMedian;
                state.counters[prefix + "partner_p95_ms"] = partnerP95;
                state.counters[prefix + "p50_ratio"] = median / partnerMedian;
                state.counters[prefix + "p95_ratio"] = p95 / partnerP95;
                beside = QStringLiteral("; %1: median %2 ms, p95 %3 ms; ratio %4x / %5x")
                             .arg(QLatin1String(nameOf(turns.last()->kind)))
                             .arg(partnerMedian, 0, 'f', 1)
                             .arg(partnerP95, 0, 'f', 1)
                             .arg(median / partnerMedian, 0, 'f', 2)
                             .arg(p95 / partnerP95, 0, 'f', 2);
            }
            std::fprintf(stderr,
                "gap %3d s: %s: median %.1f ms, p95 %.1f ms, at rest before the key at most idle %+.1f MiB%s\n", gap,
                nameOf(program->kind), median, p95, program->mostAboveIdle.value(gap), qPrintable(beside));
        }
    }
}

// Text captures (Framelark only): Control+Super+8, a drag over lines of the
// busy picture's text, the panel with what was read, Escape; --captures/2 of
// them (8 by default) a few seconds apart. The time from the release to the
// panel, and the resident memory idle, after each, and 60 s and 150 s after
// the last (past the time the text engines stay without use).
void BM_TextCaptures(benchmark::State &state)
{
    for (auto _ : state) {
        Session session;
        session.withProgram(state, Kind::framelark, 1.0, [&](Program &program) {
            const QPoint from = session.probe - QPoint(600, 150);
            const QPoint to = session.probe + QPoint(600, 150);
            session.desktop.pointer(from);
            const MemoryFigures idle = memoryOf(program.pid());
            std::fprintf(stderr, "framelark, text %dx%d: idle %.1f MiB (anonymous %.1f)\n", session.screen.width(),
                session.screen.height(), idle.atRest(), idle.anon);
            QList<double> panels;
            const int count = std::max(2, captureCount / 2 - 2);
            for (int i = 0; i < count; ++i) {
                QElapsedTimer timer;
                const double overlayMs = session.dragOverOverlay(state, '8', from, to, timer);
                if (overlayMs < 0)
                    return;
                double panelMs = -1;
                quint32 panel = 0;
                if (!spinUntil(
                        [&] {
                            for (const auto &change : session.desktop.changes())
                                if (change.mapped && change.size.width() < session.screen.width() / 2) {
                                    panelMs = double(timer.nsecsElapsed()) / 1e6;
                                    panel = change.window;
                                }
                            return panelMs >= 0;
                        },
                        60000)) {
                    state.SkipWithError("no panel");
                    return;
                }
                settle(500);
                session.desktop.key(0xff1b, true);
                session.desktop.key(0xff1b, false);
                bool gone = false;
                spinUntil(
                    [&] {
                        for (const auto &change : session.desktop.changes())
                            gone = gone || (!change.mapped && change.window == panel);
                        return gone;
                    },
                    5000);
                session.desktop.pointer(from);
                panels.append(panelMs);
                std::fprintf(stderr,
                    "  %-6s overlay after %6.1f ms, panel %6.1f ms after the release%s  at rest %6.1f MiB\n",
                    i == 0 ? "first" : "next", overlayMs, panelMs, gone ? "" : " (panel stayed)",
                    memoryOf(program.pid()).atRest());
                settle(3000);
            }
            settle(60000);
            const MemoryFigures minute = memoryOf(program.pid());
            std::fprintf(stderr, "  a minute later: at rest %.1f MiB (anonymous %.1f)\n", minute.atRest(), minute.anon);
            settle(90000);
            const MemoryFigures later = memoryOf(program.pid());
            std::fprintf(stderr, "  150 s later: at rest %.1f MiB (anonymous %.1f)\n", later.atRest(), later.anon);
            state.counters["idle_MiB"] = idle.atRest();
            state.counters["minute_MiB"] = minute.atRest();
            state.counters["later_MiB"] = later.atRest();
            state.counters["idle_anon_MiB"] = idle.anon;
            state.counters["minute_anon_MiB"] = minute.anon;
            state.counters["panel_first_ms"] = panels.first();
            state.counters["panel_warm_p50_ms"] = percentile(panels.mid(1), 0.5);
        });
    }
}

// From the start of the process to its first answer to a hot key: Control+
// Super+4 is pressed every few milliseconds from the start on, as by a user
// who wants a capture now, until the overlay dims the screen. The program
// grabs its keys at some point of its start; a press before that reaches
// nobody, a press after it waits for the program to read it.
void BM_StartToHotKey(benchmark::State &state)
{
    const Kind kind = kindOf(state);
    state.SetLabel(nameOf(kind));
    for (auto _ : state) {
        Session session;
        if (!session.start(state))
            return;
        session.desktop.pointer(session.probe + QPoint(300, 200));
        QList<double> answers;
        QList<double> startShares;
        QList<double> held;
        for (int i = 0; i < startCount; ++i) {
            const QRgb undimmed = session.desktop.pixel(session.probe);
            Program program(1.0, kind);
            double answeredMs = -1;
            double heldMs = -1;
            QElapsedTimer pressed;
            const bool answered = spinUntil([&] {
                if (heldMs < 0 && program.output().contains(QStringLiteral("Global hot keys held:")))
                    heldMs = program.sinceStartMs();
                if (session.desktop.pixel(session.probe) != undimmed) {
                    answeredMs = program.sinceStartMs();
                    return true;
                }
                if (!pressed.isValid() || pressed.elapsed() >= 5) {
                    session.desktop.hotKey('4', pressed);
                    pressed.start();
                }
                return false;
            });
            if (!answered) {
                state.SkipWithError("the hot key was never answered");
                return;
            }
            const auto close = [&] {
                session.desktop.key(0xff1b, true);
                session.desktop.key(0xff1b, false);
                spinUntil([&] { return session.desktop.pixel(session.probe) == undimmed; });
                settle(300);
            };
            close();
            // What the answer itself takes once the program runs, so that
            // the start's own share shows.
            QList<double> running;
            for (int k = 0; k < 3; ++k) {
                QElapsedTimer timer;
                session.desktop.hotKey('4', timer);
                if (!spinUntil([&] { return session.desktop.pixel(session.probe) != undimmed; })) {
                    state.SkipWithError("no overlay");
                    return;
                }
                running.append(double(timer.nsecsElapsed()) / 1e6);
                close();
            }
            const double answerMs = percentile(running, 0.5);
            answers.append(answeredMs);
            startShares.append(answeredMs - answerMs);
            held.append(heldMs);
            std::fprintf(stderr,
                "%s: start %d held its hot keys after %6.1f ms, answered one after %6.1f ms; the answer alone takes "
                "%6.1f ms\n",
                nameOf(kind), i + 1, heldMs, answeredMs, answerMs);
            program.terminate();
            settle(500);
        }
        state.counters["first_ms"] = answers.first();
        state.counters["p50_ms"] = percentile(answers, 0.5);
        state.counters["start_share_p50_ms"] = percentile(startShares, 0.5);
        state.counters["keys_held_p50_ms"] = percentile(held, 0.5);
    }
}

// SIGTERM, as the session sends it at logout, with no save running: the time
// until the process has ended, with no card and with four cards on the
// screen (their auto-save a minute away).
void BM_QuitOnSigterm(benchmark::State &state)
{
    const int cardCount = int(state.range(0));
    for (auto _ : state) {
        Session session;
        session.withProgram(state, Kind::framelark, 60.0, [&](Program &program) {
            for (int i = 0; i < cardCount; ++i) {
                QElapsedTimer timer;
                session.desktop.changes();
                session.desktop.hotKey('6', timer);
                const bool shown = spinUntil([&] {
                    for (const auto &change : session.desktop.changes())
                        if (change.mapped && change.size.width() < session.screen.width() / 2)
                            return true;
                    return false;
                });
                if (!shown) {
                    state.SkipWithError("no card");
                    return;
                }
                settle(1000);
            }
            const double quitMs = program.terminate();
            if (quitMs < 0) {
                state.SkipWithError("the program did not end");
                return;
            }
            std::fprintf(stderr, "quit with %d cards after %.1f ms\n", cardCount, quitMs);
            state.counters["quit_ms"] = quitMs;
        });
    }
}

// Framelark beside the floor that keeps its memory, beside the one that
// does not, and the baseline alone.
BENCHMARK(BM_OverlayAfterGaps)->Args({0, 2})->Args({0, 3})->Args({1, -1})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCaptures)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToHotKey)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionCaptures)->Arg(0)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitOnSigterm)->Arg(0)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeScreenCaptures)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], backdropArgument) == 0) {
        BackdropWindow backdrop;
        backdrop.setFlags(Qt::Window | Qt::FramelessWindowHint);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        backdrop.show();
        return app.exec();
    }
    if (argc > 2 && qstrcmp(argv[1], floorArgument) == 0)
        return framelark::bench::BareXcbFloor(std::atoi(argv[2]) != 0, argc > 3 ? argv[3][0] : '4').run();
    if (argc > 3 && qstrcmp(argv[1], baselineArgument) == 0) {
        app.setQuitOnLastWindowClosed(false);
        framelark::bench::BaselineProgram baseline(std::atof(argv[2]), std::atoi(argv[3]) != 0);
        return app.exec();
    }
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--idle") == 0)
            idleSeconds = std::atoi(argv[i + 1]);
        else if (qstrcmp(argv[i], "--captures") == 0)
            captureCount = std::max(2, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--repeats") == 0)
            repeatCount = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--gaps") == 0) {
            gapSeconds.clear();
            for (const QString &gap : QString::fromLatin1(argv[i + 1]).split(u','))
                gapSeconds.append(gap.toInt());
        } else if (qstrcmp(argv[i], "--program-cores") == 0) {
            programCores = QString::fromLatin1(argv[i + 1]);
        } else if (qstrcmp(argv[i], "--partner-cores") == 0) {
            partnerCores = QString::fromLatin1(argv[i + 1]);
        } else if (qstrcmp(argv[i], "--starts") == 0)
            startCount = std::max(2, std::atoi(argv[i + 1]));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
