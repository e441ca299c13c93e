// Memory after a day of mixed use, as a user lives it with the real program:
// started fresh with a tray to dock into, it takes rounds of a region, a
// window, a whole-screen and a text capture over a page of text (each card
// saves itself after a second, the text panel is closed), one scrolling
// capture of some 20,000 rows over the same page, and opens a capture from
// the history in the editor, zooms, saves and closes it. Memory at rest
// (resident memory less what was freed lazily) idle, and a minute after the
// last step ("rested_MiB", "over_idle_MiB": the target is idle + 15 MB
// whatever the mix); and the scrolling capture's peak while its picture is
// made and its file written ("scroll_peak_MiB": the most resident at once
// from Done until the card saved it, "scroll_picture_MiB": the picture's own
// size, "peak_over_picture_MiB": the peak less what the program held before
// Done and less the picture). Every step is printed on standard error.
//
//   tests/support/run-isolated --display --screen 1920x1080x24 --
//       build/bench/framelark_bench_mixed_day [--rounds 6] [--rows 20000]
//
// FRAMELARK_BENCH_PROGRAM runs another build of the program (one to compare
// with); FRAMELARK_BENCH_SMAPS=<file> keeps the program's mappings a minute
// after the last step (and idle, in <file>.idle, to compare with),
// FRAMELARK_BENCH_HOLD=<seconds> keeps it running that long after it, to be
// looked at from outside.
#include "MemoryAtRest.h"
#include "NumberedPage.h"
#include "ProgramOutput.h"
#include "XTestDesktop.h"

#include "app/TrayHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace framelark::bench;

namespace {

int roundCount = 6;
int scrollRows = 20000;

// A page of numbered lines of text, scrolled by the wheel 48 pixels a notch,
// as a text view does; only the lines in view are drawn.
const NumberedPageLook pageLook{20, 1800, 48, 14, 12, QPoint(12, 16),
                                "memory after a day of mixed use comes back to where it was once the pictures are saved and the "
            "editor closed while the page scrolls under a region that stays where the user put it"};

// Input, pixels and the windows that come and go, on a connection of the
// bench's own.
class Desktop : public XTestDesktop
{
public:
    Desktop()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_set_screen_saver(m_connection, 0, 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_DEFAULT);
        xcb_flush(m_connection);
    }

    void tap(quint32 keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }
    void chord(std::initializer_list<quint32> keysyms)
    {
        for (quint32 keysym : keysyms)
            key(keysym, true);
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            key(*it, false);
    }
    void hotKey(quint32 keysym) { chord({0xffe3, 0xffeb, keysym}); }
    void click(QPoint at)
    {
        pointer(at);
        settle(50);
        button(true);
        button(false);
    }
    void drag(QPoint from, QPoint to)
    {
        pointer(from);
        settle(50);
        button(true);
        for (int i = 1; i <= 8; ++i) {
            pointer(from + (to - from) * i / 8);
            settle(15);
        }
        button(false);
    }
    void wheelDown(int notches)
    {
        for (int i = 0; i < notches; ++i) {
            xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(m_connection);
    }

    // The windows mapped since the last call and still there, with their
    // sizes; and those unmapped or destroyed.
    struct Changes {
        QList<std::pair<quint32, QSize>> mapped;
        QList<quint32> gone;
    };
    Changes changes()
    {
        Changes changes;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                // A window destroyed before its map is read here (the
                // selection overlay, often, once the drag is over) has no
                // size left to tell; its destruction follows in the queue.
                const auto window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (const QSize size = sizeOf(window); size.isValid())
                    changes.mapped.append({window, size});
            } else if (type == XCB_UNMAP_NOTIFY) {
                changes.gone.append(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window);
            } else if (type == XCB_DESTROY_NOTIFY) {
                changes.gone.append(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            }
            std::free(event);
        }
        return changes;
    }

    // The top-level window that has the keyboard, or none.
    quint32 focusedWindow()
    {
        auto *focus = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        xcb_window_t window = focus ? focus->focus : XCB_NONE;
        std::free(focus);
        while (window != XCB_NONE && window != m_root) {
            auto *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            const xcb_window_t parent = tree ? tree->parent : XCB_NONE;
            std::free(tree);
            if (parent == m_root || parent == XCB_NONE)
                break;
            window = parent;
        }
        return window == m_root ? XCB_NONE : window;
    }

    // The title of the top-level window that has the keyboard.
    QString focusedTitle()
    {
        const xcb_window_t window = focusedWindow();
        QString title;
        if (window != XCB_NONE) {
            auto *reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
            if (reply)
                title = QString::fromUtf8(
                    static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return title;
    }
};

QString saveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QStringList savedFiles()
{
    return QDir(saveFolder()).entryList(QDir::Files, QDir::Time);
}

// The program, fresh, with the settings a user would have after the first
// run, and the debug lines the bench follows.
class Program
{
public:
    Program()
    {
        QSettings settings(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Framelark"), QStringLiteral("Framelark"));
        settings.clear();
        settings.setValue(QStringLiteral("exportAutoDismissDelay"), 1.0);
        settings.setValue(QStringLiteral("onboarding.shown"), true);
        settings.setValue(QStringLiteral("shell.toldWithoutTray"), true);
        settings.sync();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("framelark.app.debug=true\nframelark.stitching.debug=true\nframelark.scrollcapture.debug=true"));
        m_process.setProcessEnvironment(environment);
        m_process.start(qEnvironmentVariable("FRAMELARK_BENCH_PROGRAM", QStringLiteral(FRAMELARK_EXECUTABLE)), {});
        m_process.waitForStarted();
    }
    ~Program()
    {
        if (const qint64 id = m_process.processId(); id > 0)
            ::kill(pid_t(id), SIGTERM);
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    QString output() { return m_output.text(); }
    bool ready() { return m_output.waitUntilReady(); }

private:
    QProcess m_process;
    ProgramOutput m_output {m_process};
};

struct Day {
    Desktop desktop;
    framelark::test::TrayHost tray;
    NumberedPage page{pageLook};
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect pageArea;
    Program *program = nullptr;
    benchmark::State *state = nullptr;

    Day()
    {
        pageArea = QRect(screen.center().x() - 600, 60, 1200, screen.height() - 200);
        page.setFlags(Qt::Window | Qt::FramelessWindowHint);
        page.setGeometry(pageArea);
        page.show();
        spinUntil([&] { return page.isExposed(); });
        settle(500);
    }

    bool fail(const char *what)
    {
        std::fprintf(stderr, "failed: %s\n%s\n", what, qUtf8Printable(program->output().right(3000)));
        state->SkipWithError(what);
        return false;
    }

    double atRest() const { return memoryOf(program->pid()).atRest(); }

    // The program's mappings into `path`, when FRAMELARK_BENCH_SMAPS asks.
    void keepMappings(const QString &suffix) const
    {
        const QString path = qEnvironmentVariable("FRAMELARK_BENCH_SMAPS");
        if (path.isEmpty())
            return;
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(program->pid()));
        QFile copy(path + suffix);
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
    }

    void report(const char *step)
    {
        const MemoryFigures m = memoryOf(program->pid());
        std::fprintf(stderr, "  %-22s at rest %6.1f MiB (anonymous %6.1f, shared %5.1f, lazily freed %5.1f)\n", step,
            m.atRest(), m.anon, m.shmem, m.lazyFree);
    }

    // A card comes (a window smaller than half the screen), saves itself
    // and goes, its file in the save folder.
    bool cardSaved(int filesBefore)
    {
        QSet<quint32> cards;
        bool seen = false;
        const bool done = spinUntil(
            [&] {
                const Desktop::Changes changes = desktop.changes();
                for (const auto &[window, size] : changes.mapped)
                    if (size.width() < screen.width() / 2 && size.height() < screen.height() / 2) {
                        cards.insert(window);
                        seen = true;
                    }
                for (quint32 window : changes.gone)
                    cards.remove(window);
                return seen && cards.isEmpty() && savedFiles().size() > filesBefore;
            },
            120000);
        return done || fail("no card, or it never saved and went");
    }

    // The hot key, and the screen dimmed under the selection overlay.
    bool overlay(quint32 key)
    {
        // A white spot of the page, dimmed under the overlay.
        const QPoint probe = pageArea.topRight() + QPoint(-10, 10);
        desktop.pointer(pageArea.bottomLeft() + QPoint(20, -20));
        settle(100);
        const QRgb before = desktop.pixel(probe);
        desktop.changes();
        desktop.hotKey(key);
        return spinUntil([&] { return desktop.pixel(probe) != before; }) || fail("no overlay");
    }

    bool region()
    {
        const int files = int(savedFiles().size());
        if (!overlay('4'))
            return false;
        desktop.drag(pageArea.topLeft() + QPoint(100, 100), pageArea.topLeft() + QPoint(700, 500));
        return cardSaved(files);
    }

    bool window()
    {
        const int files = int(savedFiles().size());
        desktop.changes();
        desktop.hotKey('5');
        settle(800);
        desktop.click(pageArea.center());
        return cardSaved(files);
    }

    bool wholeScreen()
    {
        const int files = int(savedFiles().size());
        desktop.changes();
        desktop.hotKey('6');
        return cardSaved(files);
    }

    bool text()
    {
        if (!overlay('8'))
            return false;
        desktop.drag(pageArea.topLeft() + QPoint(10, 40), pageArea.topLeft() + QPoint(900, 240));
        quint32 panel = 0;
        if (!spinUntil(
                [&] {
                    const Desktop::Changes changes = desktop.changes();
                    for (const auto &[window, size] : changes.mapped)
                        if (size.width() < screen.width() / 2)
                            panel = window;
                    if (changes.gone.contains(panel))
                        panel = 0;
                    return panel != 0;
                },
                60000))
            return fail("no text panel");
        // Escape once the panel has the keyboard, as a user sees it come
        // forward before pressing the key.
        if (!spinUntil([&] { return desktop.focusedWindow() == panel; }, 10000))
            return fail("the text panel never had the keyboard");
        desktop.tap(0xff1b);
        return spinUntil([&] { return desktop.changes().gone.contains(panel); }, 10000)
            || fail("the text panel stayed");
    }

    // A scrolling capture of some `scrollRows` rows; the peak from Done until
    // the card saved the picture, and the picture's size, in MiB.
    bool scrolling(double &peakMiB, double &pictureMiB, double &beforeMiB)
    {
        const int files = int(savedFiles().size());
        const qsizetype framesBefore = program->output().count(QStringLiteral("Frame added"));
        if (!overlay('7'))
            return false;
        const QRect selection(pageArea.topLeft() + QPoint(40, 40), pageArea.bottomRight() - QPoint(40, 40));
        desktop.drag(selection.topLeft(), selection.bottomRight());
        quint32 barWindow = 0;
        if (!spinUntil([&] {
                // The bar with Done and Cancel.
                for (const auto &[window, size] : desktop.changes().mapped)
                    if (size.height() == 56 && std::abs(size.width() - 200) <= 4)
                        barWindow = window;
                return barWindow != 0;
            }))
            return fail("no scrolling capture bar");
        desktop.pointer(selection.center());
        settle(300);
        // A few notches at a time, each step waited for, until the page has
        // scrolled as far as the rows wanted.
        qsizetype frames = program->output().count(QStringLiteral("Frame added"));
        while (page.scroll() + selection.height() < scrollRows) {
            const int before = page.scroll();
            desktop.wheelDown(8);
            if (!spinUntil([&] { return page.scroll() > before; }, 10000))
                return fail("the page did not scroll");
            if (!spinUntil(
                    [&] { return program->output().count(QStringLiteral("Frame added")) > frames; }, 20000))
                return fail("no frame added");
            frames = program->output().count(QStringLiteral("Frame added"));
        }
        settle(1000);
        std::fprintf(stderr, "  scrolled %d px in %lld frames\n", page.scroll(),
            static_cast<long long>(frames - framesBefore));
        beforeMiB = memoryOf(program->pid()).rss;
        resetPeak(program->pid());
        const QRect barArea = barRect(barWindow);
        desktop.click(barArea.topLeft() + QPoint(55, barArea.height() / 2));
        if (!cardSaved(files))
            return false;
        peakMiB = memoryOf(program->pid()).peak;
        const QString newest = saveFolder() + u'/' + savedFiles().first();
        const QSize picture = QImageReader(newest).size();
        pictureMiB = double(picture.width()) * picture.height() * 4 / (1 << 20);
        std::fprintf(stderr, "  scrolling picture %dx%d (%.1f MiB)\n", picture.width(), picture.height(), pictureMiB);
        page.scrollToTop();
        return true;
    }

    QRect barRect(quint32 window)
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        QRect rect;
        if (geometry)
            rect = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        std::free(geometry);
        xcb_disconnect(connection);
        return rect;
    }

    // The history panel from another start of the program, Return on the
    // newest capture, Ctrl+= (zoom in), Ctrl+S (saves it), Escape (closes
    // the editor), Escape (closes the panel).
    bool editor()
    {
        const int files = int(savedFiles().size());
        QProcess history;
        history.start(qEnvironmentVariable("FRAMELARK_BENCH_PROGRAM", QStringLiteral(FRAMELARK_EXECUTABLE)),
            {QStringLiteral("--history")});
        history.waitForFinished(10000);
        if (!spinUntil([&] { return desktop.focusedTitle() == QStringLiteral("Screenshot History"); }))
            return fail("no history panel");
        settle(1000);
        desktop.tap(0xff53); // Right: the newest capture
        settle(200);
        desktop.tap(0xff0d); // Return
        if (!spinUntil([&] {
                const QString title = desktop.focusedTitle();
                return title.endsWith(QStringLiteral(".png")) || title.endsWith(QStringLiteral(".png*"));
            }))
            return fail("no editor");
        settle(1500);
        desktop.chord({0xffe3, '='});
        settle(500);
        desktop.chord({0xffe3, 's'});
        if (!spinUntil([&] { return savedFiles().size() > files; }, 60000))
            return fail("the editor did not save");
        settle(1000);
        const QString editorTitle = desktop.focusedTitle();
        desktop.tap(0xff1b);
        if (!spinUntil([&] { return desktop.focusedTitle() != editorTitle; }, 10000))
            return fail("the editor did not close");
        settle(500);
        // The panel forward again (a start asking for it brings it, or in
        // earlier builds closes it), then Escape.
        if (desktop.focusedTitle() != QStringLiteral("Screenshot History")) {
            history.start(qEnvironmentVariable("FRAMELARK_BENCH_PROGRAM", QStringLiteral(FRAMELARK_EXECUTABLE)),
                {QStringLiteral("--history")});
            history.waitForFinished(10000);
            settle(1000);
        }
        if (desktop.focusedTitle() == QStringLiteral("Screenshot History"))
            desktop.tap(0xff1b);
        return spinUntil([&] { return desktop.focusedTitle() != QStringLiteral("Screenshot History"); }, 10000)
            || fail("the history panel did not close");
    }
};

void BM_MixedDay(benchmark::State &state)
{
    for (auto _ : state) {
        Day day;
        Program program;
        day.program = &program;
        day.state = &state;
        if (!spinUntil([&] { return !day.tray.dockedIcons().isEmpty(); }) || !program.ready()) {
            state.SkipWithError("the program never became ready");
            return;
        }
        settle(3000);
        const double idle = day.atRest();
        day.report("idle");
        day.keepMappings(QStringLiteral(".idle"));

        double scrollPeak = 0;
        double picture = 0;
        double beforeDone = 0;
        int captures = 0;
        for (int round = 0; round < roundCount; ++round) {
            if (!day.region() || !day.window() || !day.wholeScreen() || !day.text())
                return;
            captures += 4;
            day.report(qPrintable(QStringLiteral("round %1").arg(round + 1)));
            if (round == roundCount / 2 - 1) {
                if (!day.scrolling(scrollPeak, picture, beforeDone))
                    return;
                ++captures;
                day.report("scrolling capture");
                if (!day.editor())
                    return;
                day.report("editor closed");
            }
        }
        std::fprintf(stderr, "  %d captures; waiting a minute\n", captures);
        settle(60000);
        const double rested = day.atRest();
        day.report("a minute later");
        // Where it is, mapping by mapping, when asked.
        day.keepMappings(QString());
        // Time to look at the program from outside (a debugger, /proc), when
        // asked.
        if (const int hold = qEnvironmentVariableIntValue("FRAMELARK_BENCH_HOLD"); hold > 0) {
            std::fprintf(stderr, "  holding process %lld for %d s\n", static_cast<long long>(program.pid()), hold);
            settle(hold * 1000);
            day.report("after holding");
        }
        state.counters["idle_MiB"] = idle;
        state.counters["rested_MiB"] = rested;
        state.counters["over_idle_MiB"] = rested - idle;
        state.counters["scroll_peak_MiB"] = scrollPeak;
        state.counters["scroll_picture_MiB"] = picture;
        state.counters["peak_over_picture_MiB"] = scrollPeak - beforeDone - picture;
        state.counters["captures"] = captures;
    }
}
BENCHMARK(BM_MixedDay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            roundCount = std::max(2, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--rows") == 0)
            scrollRows = std::max(2000, std::atoi(argv[i + 1]));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
