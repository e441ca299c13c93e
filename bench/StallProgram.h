#pragma once

// The program as the user runs it, in the bench's own process, and what the
// stall benches share: the waits for what the user waits for, the worst of
// the repetitions, the main.
//
// A thread of the bench asks the main thread a question every millisecond,
// as the display connection's reader hands it input, one question at a time;
// the time a question waits for its answer is time the program could not
// answer input or draw. Each benchmark reports the longest wait
// ("longest_ms") and the sum of the waits longer than a frame of 16 ms
// ("stalled_ms"), from the user's action to its end, and the time until the
// action was done ("done_ms"). On a machine busy with other work a wait also
// holds the time the main thread waited for a core: "longest_cpu_ms" is the
// most processor time the main thread itself spent while one question waited
// for its answer, its own work in a wait. (Counted from one answer to the
// next, it also held what the main thread did while the asking thread waited
// for a core, and came out longer than the longest wait.)

#include "ScreenshotLike.h"
#include "StallWatch.h"

#include "app/FramelarkApp.h"
#include "app/ServiceContainer.h"
#include "history/HistoryCoordinator.h"
#include "history/HistoryStorageService.h"
#include "history/HistoryViewModel.h"
#include "platform/ProcessMemory.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "platform/X11Platform.h"
#include "settings/ExportSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

namespace framelark::bench {

// Runs the event loop until `done`, as a user waits; false after `timeoutMs`.
// The main thread sleeps between events as it does in the program's own
// loop: processEvents with a time limit never waits (it returns once
// nothing is pending), so the wait would be a busy loop, which on a busy
// machine waits its turn for a core behind every other busy thread, and
// the watch would count that as the program's. A timer wakes it to look.
// (`spinUntil` polls without sleeping, for the benches that time the wait.)
inline bool idleUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer look;
    look.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void idleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    idleUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// A capture as tall as asked, screenshot-like pictures one under the other.
inline QImage tallCapture(int width, int rows)
{
    QImage image(width, rows, QImage::Format_RGB32);
    QPainter painter(&image);
    constexpr int tile = 1080;
    for (int y = 0; y < rows; y += tile)
        painter.drawImage(0, y, bench::screenshotLike(width, std::min(tile, rows - y)));
    painter.end();
    return image;
}

// A user past the first run: the program opens no window of its own at
// start.
struct FirstRunDone {
    FirstRunDone()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Framelark"),
            QStringLiteral("Framelark"))
            .setValue(QStringLiteral("onboarding.shown"), true);
    }
};

// The program as the user runs it, started, with two captures in its
// history.
struct Program {
    FirstRunDone firstRunDone;
    X11Platform desktop;
    FramelarkApp app {desktop};
    std::map<int, QUuid> captures;

    Program()
    {
        // Its captures go to their cards.
        app.start();
        // As the program's start does: the desktop is asked for its picture
        // before anything needs it.
        app.services().wallpapers().lookUp();
        settings().setDefaultFormat(ImageFormat::png);
        settings().setSaveFolder(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Desktop")));
        HistoryStorageService &store = app.services().historyStore();
        for (const auto &[width, rows] : {std::pair {1920, 1080}, std::pair {1838, 20000}}) {
            std::optional<QUuid> id;
            bool recorded = false;
            auto record = [&, width = width, rows = rows]() -> QCoro::Task<void> {
                id = co_await store.addItem(tallCapture(width, rows), QDateTime::currentDateTime(),
                    CaptureMode::scroll({0, 0, double(width), 1000}, 1), {0, 0, double(width), double(rows)});
                recorded = true;
            };
            auto recording = record();
            idleUntil([&] { return recorded; });
            if (id)
                captures[rows] = *id;
        }
    }

    HistoryViewModel &panel()
    {
        HistoryCoordinator &history = app.history();
        if (!history.isPanelVisible()) {
            history.openPanel();
            idleUntil([&] { return history.panel() && history.panel()->isVisible(); });
            idleFor(300);
        }
        return *history.viewModel();
    }

    HistoryItem item(int rows) { return *app.services().historyStore().item(captures.at(rows)); }
    ExportSettings &settings() { return app.services().exportSettings(); }
};

inline Program &program()
{
    static Program *made = new Program;
    return *made;
}

// The worst of the repetitions, each also printed on standard error.
class Worst
{
public:
    // `counters`: what the counters' names start with, where two roads
    // report from one benchmark.
    Worst(benchmark::State &state, std::string name, std::string counters = {})
        : m_state(state)
        , m_name(std::move(name))
        , m_counters(std::move(counters))
    { }
    ~Worst()
    {
        for (const auto &[name, value] : m_worst)
            m_state.counters[m_counters + name] = value;
    }
    void add(const char *name, double value)
    {
        std::fprintf(stderr, "%s %s %.1f\n", m_name.c_str(), name, value);
        m_worst[name] = std::max(m_worst[name], value);
    }
    void add(const StallWatch &watch, double doneMs)
    {
        add("longest_ms", watch.longest());
        add("longest_cpu_ms", watch.longestWork());
        add("stalled_ms", watch.stalled());
        add("done_ms", doneMs);
    }

private:
    benchmark::State &m_state;
    std::string m_name;
    std::string m_counters;
    std::map<std::string, double> m_worst;
};

// The main of a stall bench, once it has handled the arguments that start
// it as another program's window: the program's own settings of the
// process, the application, the benchmarks the command line selects.
inline int runStallBenchmarks(int argc, char **argv)
{
    // The desktop answers for its picture through its own tool, as GNOME's
    // settings do.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // The heap as the program sets it, before any thread allocates.
    ProcessMemory::setHeapThresholds();
    // As the program runs: its routine lines are not written out.
    QLoggingCategory::setFilterRules(QStringLiteral("framelark.*.debug=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application's singletons outlive this function; the process ends
    // here, as the program's own quit does.
    std::fflush(nullptr);
    _exit(0);
}

} // namespace framelark::bench
