// How long the main thread stops answering while the user does what reads,
// decodes or writes on their behalf: the history panel's Copy, Save As and
// Open in Editor of a 1080-row and of a 20,000-row capture, a card's Edit of
// a 3840x2160 and of a 20,000-row capture, keys pressed in the editor of a
// 30,000-row capture once it shows (an arrow, Ctrl+Z, Escape), a drag of a
// Preferences slider over 20 steps, and a change of the screens followed by what the editor
// asks of the desktop when it opens; a window capture (the picker over a
// large window of another program, the pointer moved onto it, a click) and a
// drag of its card out to the desktop right after it, while the history
// still records the capture; a scrolling capture of a page of another
// program 20,000 rows long, scrolled by the wheel 6 to 8 clicks each 0.6 s
// as a hand turns it, from the first click to the last frame. The real
// program's parts
// in this process (the application object, the shared history store and
// settings), driven as the user drives them.
//
// A thread of the bench asks the main thread a question every millisecond,
// as the display connection's reader hands it input, one question at a time;
// the time a question waits for its answer is time the program could not
// answer input or draw. Each benchmark reports the longest wait
// ("longest_ms") and the sum of the waits longer than a frame of 16 ms
// ("stalled_ms"), from the user's action to its
// end (the clipboard holds the picture, the file is written, the editor
// shows the picture and has drawn its first frames for 300 ms, the last
// step is stored, the desktop's answer is used).
// Save As also gives the longest waits up to the save dialog ("to_dialog_ms") and
// after its confirmation ("after_dialog_ms") apart: the dialog's own opening
// is Qt's file dialog reading the folder. The screen change also gives the
// time the editor's question to the desktop took ("defaults_ms").
// The scrolling capture also gives the rows the picture missed of those
// scrolled through ("rows_lost": 0 when the whole page was joined), what the
// program held at the end of the scroll over what it held before, less the
// picture ("held_over_picture_MiB"), and the most memory it held at once
// from Done until the history has the picture, less what it held before
// Done and less the picture ("peak_over_picture_MiB"), the time from one
// frame to the next ("ms_per_frame") and the processor time the thread that
// takes the frames spent on each ("frames_thread_cpu_ms_per_frame"); while
// the wheel turns, the most the program held over what it held before the
// capture ("scroll_rss_over_rest_MiB") and the most shared memory over that
// ("scroll_shared_over_rest_MiB": the windows' drawing surfaces the X server
// reads and the grabber's segments), and the drawing memory of the
// overlay's windows at the end of the scroll ("overlay_window_MiB").
// On a machine busy with other work a wait also holds the time the main
// thread waited for a core: "longest_cpu_ms" is the most processor time
// the main thread itself spent between two answers, its own longest piece
// of work.
//
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_ui_stalls
#include "ScreenshotLike.h"
#include "StallWatch.h"
#include "XTestDesktop.h"

#include "app/FramelarkApp.h"
#include "app/ServiceContainer.h"
#include "capture/CaptureViewModel.h"
#include "capture/WindowPickerOverlayView.h"
#include "editor/lifecycle/EditorCoordinator.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "history/HistoryCoordinator.h"
#include "history/HistoryStorageService.h"
#include "history/HistoryViewModel.h"
#include "MemoryAtRest.h"
#include "NumberedPage.h"
#include "platform/ProcessMemory.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "platform/X11Platform.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/EditorDefaultsSettingsView.h"
#include "settings/ExportSettings.h"
#include "settings/PreferencesView.h"
#include "settings/SliderGroup.h"
#include "settings/SteppedSlider.h"
#include "thumbnail/CornerButton.h"
#include "thumbnail/DraggableImageView.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

using namespace framelark;
using framelark::bench::StallWatch;

namespace {

// The processor time, in ms, the threads of this process named `name` have
// spent so far.
double threadsCpuMs(const QByteArray &name)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double ms = 0;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile comm(task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(task + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name in brackets: utime and stime are the
        // 12th and 13th of them.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ms += (fields[11].toDouble() + fields[12].toDouble()) * 1000 / tick;
    }
    return ms;
}

// Runs the event loop until `done`, as a user waits; false after `timeoutMs`.
// The main thread sleeps between events as it does in the program's own
// loop: processEvents with a time limit never waits (it returns once
// nothing is pending), so the wait would be a busy loop, which on a busy
// machine waits its turn for a core behind every other busy thread, and
// the watch would count that as the program's. A timer wakes it to look.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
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

void spinFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    spinUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// A capture as tall as asked, screenshot-like pictures one under the other.
QImage tallCapture(int width, int rows)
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
            spinUntil([&] { return recorded; });
            if (id)
                captures[rows] = *id;
        }
    }

    HistoryViewModel &panel()
    {
        HistoryCoordinator &history = app.history();
        if (!history.isPanelVisible()) {
            history.openPanel();
            spinUntil([&] { return history.panel() && history.panel()->isVisible(); });
            spinFor(300);
        }
        return *history.viewModel();
    }

    HistoryItem item(int rows) { return *app.services().historyStore().item(captures.at(rows)); }
    ExportSettings &settings() { return app.services().exportSettings(); }
};

Program &program()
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

void BM_HistoryCopy(benchmark::State &state)
{
    Program &p = program();
    HistoryViewModel &panel = p.panel();
    const HistoryItem item = p.item(int(state.range(0)));
    Worst worst(state, "copy " + std::to_string(state.range(0)));
    for (auto _ : state) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        spinFor(100);
        // Told by the clipboard's signal rather than asked: asking for its
        // content is a round trip to the X server, which a busy server
        // answers late, and the wait would count as the program's.
        bool changed = false;
        const QMetaObject::Connection told
            = QObject::connect(clipboard, &QClipboard::dataChanged, [&] { changed = true; });
        StallWatch watch;
        panel.copyItem(item);
        spinUntil([&] { return changed; });
        const double done = watch.elapsedMs();
        watch.stop();
        QObject::disconnect(told);
        worst.add(watch, done);
        const QMimeData *now = clipboard->mimeData();
        if (!changed || !now || !now->hasFormat(QStringLiteral("image/png")))
            state.SkipWithError("the picture never reached the clipboard");
    }
}

QFileDialog *shownSaveDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void BM_HistorySaveAs(benchmark::State &state)
{
    Program &p = program();
    HistoryViewModel &panel = p.panel();
    const HistoryItem item = p.item(int(state.range(0)));
    int saves = 0;
    Worst worst(state, "save_as " + std::to_string(state.range(0)));
    for (auto _ : state) {
        const QString target
            = QDir::homePath() + QStringLiteral("/Desktop/saved-%1-%2.png").arg(state.range(0)).arg(++saves);
        QFile::remove(target);
        StallWatch toDialog;
        panel.saveAs(item);
        QFileDialog *dialog = nullptr;
        spinUntil([&] { return (dialog = shownSaveDialog()) != nullptr; });
        const double dialogMs = toDialog.elapsedMs();
        toDialog.stop();
        if (!dialog) {
            state.SkipWithError("no save dialog");
            break;
        }
        spinFor(300);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        field->setText(target);
        StallWatch afterDialog;
        QTest::keyClick(field, Qt::Key_Return);
        const bool written = spinUntil([&] { return QFileInfo(target).isFile(); });
        const double writtenMs = afterDialog.elapsedMs();
        afterDialog.stop();
        worst.add("to_dialog_ms", toDialog.longest());
        worst.add("after_dialog_ms", afterDialog.longest());
        worst.add("longest_ms", std::max(toDialog.longest(), afterDialog.longest()));
        worst.add("longest_cpu_ms", std::max(toDialog.longestWork(), afterDialog.longestWork()));
        worst.add("stalled_ms", toDialog.stalled() + afterDialog.stalled());
        worst.add("done_ms", dialogMs + writtenMs);
        if (!written)
            state.SkipWithError("the file was never written");
        spinFor(200);
    }
}

void BM_HistoryOpen(benchmark::State &state)
{
    Program &p = program();
    HistoryViewModel &panel = p.panel();
    const HistoryItem item = p.item(int(state.range(0)));
    EditorWindowCoordinator &editor = p.app.services().editor();
    Worst worst(state, "open " + std::to_string(state.range(0)));
    for (auto _ : state) {
        StallWatch watch;
        panel.openInEditor(item);
        const bool shown = spinUntil([&] { return editor.isEditorVisible(); });
        const double done = watch.elapsedMs();
        // The first frames of the picture in the window.
        spinFor(300);
        watch.stop();
        worst.add(watch, done);
        if (!shown)
            state.SkipWithError("the editor never showed the picture");
        // Closed as it came: nothing changed, so the next picture opens at
        // once. Closing copies the picture; that is waited for too.
        editor.closeEditor();
        spinUntil([&] { return !editor.panel(); });
        spinFor(1500);
    }
}

// A card's Edit: the capture's picture, in memory already, handed to the
// editor as the card hands it.
void BM_CardEdit(benchmark::State &state)
{
    Program &p = program();
    const int rows = int(state.range(0));
    const QImage capture = rows == 2160 ? bench::screenshotLike(3840, 2160) : tallCapture(1838, rows);
    EditorCoordinator &editor = p.app.services().editor();
    Worst worst(state, "edit " + std::to_string(rows));
    for (auto _ : state) {
        bool ended = false;
        StallWatch watch;
        editor.openEditor(capture, [&](const QImage &) { ended = true; }, [&] { ended = true; });
        const bool shown = spinUntil([&] { return editor.isEditorVisible(); });
        const double done = watch.elapsedMs();
        spinFor(300);
        watch.stop();
        worst.add(watch, done);
        if (!shown)
            state.SkipWithError("the editor never showed the picture");
        // Nothing changed: the card gets its picture back at once.
        editor.requestClose();
        spinUntil([&] { return ended && !editor.isEditorVisible(); });
        spinFor(1500);
    }
}

// Keys pressed in the editor once its window shows on a tall capture, as a
// user presses them through the desktop: an arrow, Ctrl+Z (nothing to undo),
// then Escape, which closes it (nothing changed). Each key's longest wait
// from its press to 300 ms after it took effect (Escape: the window gone).
// A card's 30,000-row capture, or (second argument 1) the history's
// 20,000-row capture opened from its file, which Escape copies when changed.
void BM_EditorKeys(benchmark::State &state)
{
    Program &p = program();
    const int rows = int(state.range(0));
    const bool fromHistory = state.range(1) == 1;
    const QImage capture = fromHistory ? QImage() : tallCapture(1838, rows);
    EditorWindowCoordinator &editor = p.app.services().editor();
    Worst worst(state, (fromHistory ? "history_keys " : "keys ") + std::to_string(rows));
    bench::XTestDesktop desktop;
    constexpr quint32 down = 0xff54;
    constexpr quint32 control = 0xffe3;
    constexpr quint32 z = 0x007a;
    constexpr quint32 escape = 0xff1b;
    for (auto _ : state) {
        bool ended = false;
        if (fromHistory) {
            p.panel().openInEditor(p.item(rows));
            ended = true;
        } else {
            editor.openEditor(capture, [&](const QImage &) { ended = true; }, [&] { ended = true; });
        }
        if (!spinUntil([&] { return editor.isEditorVisible() && editor.panel()->isActiveWindow(); }, 30000)) {
            state.SkipWithError("the editor never showed the picture or never had the keys");
            break;
        }
        // Where the keys go when the desktop gives the focus by the pointer.
        desktop.pointer(editor.panel()->mapToGlobal(editor.panel()->rect().center()));
        spinFor(300);
        const auto press = [&](const char *name, std::initializer_list<quint32> keys,
                               const std::function<bool()> &took = {}) {
            StallWatch watch;
            for (const quint32 key : keys)
                desktop.key(key, true);
            for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
                desktop.key(*key, false);
            const bool done = !took || spinUntil(took, 60000);
            const double doneMs = watch.elapsedMs();
            spinFor(300);
            watch.stop();
            worst.add((std::string(name) + "_longest_ms").c_str(), watch.longest());
            worst.add((std::string(name) + "_longest_cpu_ms").c_str(), watch.longestWork());
            worst.add((std::string(name) + "_done_ms").c_str(), doneMs);
            return done;
        };
        press("arrow", {down});
        press("undo", {control, z});
        // Gone from the screen, not only from the editor's count.
        const QPointer<EditorPanel> window = editor.panel();
        if (!press("escape", {escape}, [&] { return ended && (!window || !window->isVisible()); })) {
            state.SkipWithError("Escape never closed the editor");
            editor.closeEditor();
        }
        spinUntil([&] { return !editor.panel(); });
        spinFor(1500);
    }
}

void BM_SliderDrag(benchmark::State &state)
{
    Program &p = program();
    p.app.openPreferences();
    PreferencesView *preferences = p.app.preferencesWindow();
    spinUntil([&] { return preferences->isVisible(); });
    auto *page = qobject_cast<EditorDefaultsSettingsView *>(preferences->page(QStringLiteral("Editor")));
    for (int i = 0; i < 8; ++i)
        if (preferences->tabText(i) == QStringLiteral("Editor"))
            preferences->setCurrentIndex(i);
    spinFor(300);
    SteppedSlider *slider = page->paddingGroup()->slider();
    const int steps = 20;
    Worst worst(state, "slider");
    for (auto _ : state) {
        slider->setValue(slider->minimum());
        spinFor(200);
        const QRect groove = slider->rect();
        const int y = groove.center().y();
        // From the handle at the left end, one step of the slider per move,
        // a move each frame, as a hand drags it.
        const double stepWidth = double(groove.width()) / (slider->maximum() - slider->minimum() + 1);
        const int x0 = int(stepWidth / 2);
        const double before = program().settings().defaultPadding();
        StallWatch watch;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x0, y));
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(slider, QPoint(x0 + int(i * stepWidth), y));
            spinFor(16);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x0 + int(steps * stepWidth), y));
        spinFor(100);
        const double done = watch.elapsedMs();
        watch.stop();
        worst.add(watch, done);
        worst.add("steps_taken", (program().settings().defaultPadding() - before) / 10);
    }
    preferences->close();
    spinFor(300);
}

// The screens change (a second monitor comes, or goes), and the editor opens
// right after, asking for the desktop's picture as its background.
void BM_ScreenChange(benchmark::State &state)
{
    program();
    program().settings().setDefaultBackgroundType(QStringLiteral("systemWallpaper"));
    bool two = false;
    Worst worst(state, "screen_change");
    for (auto _ : state) {
        const qsizetype before = QGuiApplication::screens().size();
        two = !two;
        const QStringList arguments = two
            ? QStringList {QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"),
                  QStringLiteral("640/169x1080/286+1280+0"), QStringLiteral("none")}
            : QStringList {QStringLiteral("--delmonitor"), QStringLiteral("RIGHT")};
        if (QProcess::execute(QStringLiteral("xrandr"), arguments) != 0) {
            state.SkipWithError("xrandr could not change the monitors");
            break;
        }
        StallWatch watch;
        const bool changed = spinUntil([&] { return QGuiApplication::screens().size() != before; }, 10000);
        QElapsedTimer asking;
        asking.start();
        const DocumentDefaults defaults = program().settings().documentDefaults();
        worst.add("defaults_ms", double(asking.nsecsElapsed()) / 1e6);
        spinFor(300);
        const double done = watch.elapsedMs();
        watch.stop();
        worst.add(watch, done);
        benchmark::DoNotOptimize(defaults);
        if (!changed)
            state.SkipWithError("the program never saw the screens change");
    }
    program().settings().setDefaultBackgroundType(QStringLiteral("none"));
}

// Another program's window: a large page, as a browser's over most of a
// 4K screen's height, on the right: the cards come up on the left.
constexpr const char *windowArgument = "--window";
const QRect pageFrame(2100, 100, 1500, 1950);

class PageWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_page);
    }

private:
    QImage m_page = bench::screenshotLike(pageFrame.width(), pageFrame.height());
};

int showPageWindow(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    PageWindow window;
    window.setTitle(QStringLiteral("Page"));
    window.setGeometry(pageFrame);
    window.show();
    return app.exec();
}

// This bench started again with `argument`, showing another program's
// window, in a process of its own, once; true once `colour` shows at
// `inside` (then half a second more for the rest of the window to draw),
// false when the window never showed there or its process ended.
bool shownInAProcessOfItsOwn(const char *argument, QPoint inside, QColor colour)
{
    struct Started {
        QProcess *process = nullptr;
        bool shown = false;
    };
    static std::map<std::string, Started> started;
    Started &window = started[argument];
    if (!window.process) {
        window.process = new QProcess;
        window.process->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(argument)});
        bench::XTestDesktop desktop;
        // The desktop's pixels come without alpha.
        const QRgb wanted = colour.rgb() & RGB_MASK;
        // Not "not running": a process just started is still starting.
        spinUntil(
            [&] { return desktop.pixel(inside) == wanted || window.process->state() == QProcess::NotRunning; }, 20000);
        window.shown = desktop.pixel(inside) == wanted;
        spinFor(500);
    }
    return window.shown && window.process->state() == QProcess::Running;
}

bool pageWindowShown()
{
    // Its page's title bar.
    return shownInAProcessOfItsOwn(
        windowArgument, pageFrame.topLeft() + QPoint(pageFrame.width() / 2, 5), QColor(52, 54, 60));
}

template<typename Widget>
Widget *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<Widget *>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

QList<FloatingThumbnailPanel *> shownCards()
{
    QList<FloatingThumbnailPanel *> cards;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *card = qobject_cast<FloatingThumbnailPanel *>(widget); card && card->isVisible())
            cards.append(card);
    return cards;
}

// A window capture: the picker comes up with the pointer on the desktop, the
// pointer moves onto the page window and clicks it; done when its card
// shows. Then, at once, the card is dragged out by its picture and dropped
// on the desktop, while the history records the capture; done when the drag
// ended. Each card is closed before the next capture.
void BM_WindowCaptureAndDragOut(benchmark::State &state)
{
    Program &p = program();
    if (!pageWindowShown()) {
        state.SkipWithError("the page window never showed");
        return;
    }
    // A card comes up where it stays, so that the drag starts at once.
    p.app.services().thumbnails().setAnimated(false);
    const QString cache
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Framelark");
    Worst pick(state, "window_capture", "pick_");
    Worst drag(state, "drag_out", "drag_");
    bench::XTestDesktop desktop;
    for (auto _ : state) {
        desktop.pointer(QPoint(pageFrame.left() - 300, 1000));
        spinFor(300);
        const qsizetype cardsBefore = shownCards().size();
        StallWatch watch;
        QCoro::Task<void> capturing = p.app.menuViewModel().captureWindow();
        WindowPickerOverlayView *picker = nullptr;
        spinUntil([&] { return (picker = shownWindow<WindowPickerOverlayView>()) != nullptr; });
        spinFor(200);
        desktop.pointer(pageFrame.center());
        const bool hovered = picker && spinUntil([&] { return !picker || picker->hoveredWindow().has_value(); });
        spinFor(200);
        desktop.button(true);
        desktop.button(false);
        const bool shown = spinUntil([&] { return shownCards().size() > cardsBefore; });
        const double done = watch.elapsedMs();
        watch.stop();
        pick.add(watch, done);
        if (!hovered || !shown) {
            state.SkipWithError("the window capture never showed its card");
            break;
        }
        // The card's picture, dragged right (out, not a swipe away) and
        // over the desktop, a move each frame, as a hand drags; let go once
        // the drag has started.
        FloatingThumbnailPanel *card = shownCards().constLast();
        const DraggableImageView *picture = card->findChild<DraggableImageView *>();
        const QPoint from = picture->mapToGlobal(picture->rect().center());
        const qsizetype filesBefore = QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        // The card may make its picture anew as the history records it.
        const auto drags = [] {
            qsizetype count = 0;
            for (QWidget *window : QApplication::topLevelWidgets())
                count += window->findChildren<QDrag *>().size();
            return count;
        };
        const qsizetype dragsBefore = drags();
        std::atomic<bool> dragging = false;
        std::atomic<bool> released = false;
        std::atomic<bool> ended = false;
        // Also seen inside the drag's own event loop.
        QTimer seeDrag;
        QObject::connect(&seeDrag, &QTimer::timeout, [&] {
            if (drags() > dragsBefore)
                dragging = true;
        });
        seeDrag.start(5);
        StallWatch dragWatch;
        std::thread hand([&] {
            bench::XTestDesktop handDesktop;
            handDesktop.pointer(from);
            handDesktop.button(true);
            int step = 0;
            const auto move = [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                ++step;
                handDesktop.pointer(from + QPoint(step * 12, -step * 12));
            };
            for (int i = 0; i < 10 || (!dragging && i < 600); ++i)
                move();
            for (int i = 0; i < 10; ++i)
                move();
            // Let go over the desktop, which takes no drop. A release that
            // came before the drag held the pointer is lost to it: then the
            // drag is given up with Escape.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            handDesktop.button(false);
            released = true;
            for (int wait = 0; !ended && wait < 200; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!ended) {
                handDesktop.key(0xff1b, true);
                handDesktop.key(0xff1b, false);
            }
        });
        // Seen here only once the drag's own loop has ended.
        spinUntil([&] { return bool(released); });
        ended = true;
        spinFor(300);
        const double dragged = dragWatch.elapsedMs();
        dragWatch.stop();
        seeDrag.stop();
        hand.join();
        drag.add(dragWatch, dragged);
        drag.add("wrote_a_file", QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > filesBefore);
        if (!dragging)
            state.SkipWithError("the card's picture was never dragged");
        // The card is closed by its button, and the next capture starts
        // from the desktop.
        for (FloatingThumbnailPanel *shownCard : shownCards())
            for (CornerButton *button : shownCard->findChildren<CornerButton *>())
                if (button->glyph() == CornerButton::Glyph::close)
                    button->click();
        spinUntil([] { return shownCards().isEmpty(); }, 10000);
        spinUntil([&] { return bool(capturing.isReady()); });
        spinFor(1500);
    }
}

// Another program's long page, as a browser shows a long article over most
// of a 4K screen's height: numbered lines of text, each row of it unlike any
// other, scrolled 100 pixels a wheel click; only the lines in view are drawn.
constexpr const char *scrollingPageArgument = "--scrolling-page";
const QRect scrollingFrame(1900, 80, 1400, 2000);

const NumberedPageLook scrollingPageLook{24, 1000, 100, 16, 16, QPoint(16, 18),
                                         "the main thread answers while frames of a long page are taken and joined away from it as the "
            "wheel turns six to eight clicks in a little over half a second on a busy machine"};

int showScrollingPage(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    NumberedPage window(scrollingPageLook);
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(scrollingFrame);
    window.show();
    return app.exec();
}

bool scrollingPageShown()
{
    // Its white.
    return shownInAProcessOfItsOwn(scrollingPageArgument, scrollingFrame.topRight() + QPoint(-10, 10), Qt::white);
}

// A scrolling capture of the page: the region dragged over the page's
// window but for a margin, 1,942 rows tall; the wheel turned over it 7 clicks
// each 0.6 s until the page has scrolled `rows` less the region's height;
// the longest wait from the first click to 1.5 s after the last; then Done,
// and the memory until the history has the picture.
void BM_ScrollingCapture(benchmark::State &state)
{
    Program &p = program();
    if (!scrollingPageShown()) {
        state.SkipWithError("the scrolling page never showed");
        return;
    }
    const int rows = int(state.range(0));
    ScrollCaptureControlPanel &bar = p.app.services().scrollControlPanel();
    ScrollCaptureService &service = p.app.services().scrollCapture();
    HistoryStorageService &store = p.app.services().historyStore();
    const QRect selection = scrollingFrame.adjusted(30, 29, -30, -29);
    const int clicks = (rows - selection.height() + scrollingPageLook.step - 1) / scrollingPageLook.step;
    Worst worst(state, "scroll " + std::to_string(rows));
    bench::XTestDesktop desktop;
    for (auto _ : state) {
        // The page from its top.
        desktop.pointer(selection.center());
        desktop.wheel(4, scrollingPageLook.lines * scrollingPageLook.lineHeight / scrollingPageLook.step);
        spinFor(800);
        const QPoint probe = selection.topRight() + QPoint(-5, 5);
        const QRgb undimmed = desktop.pixel(probe);
        const bench::MemoryFigures resting = bench::memoryOf(0);
        const double restingMiB = resting.rss;
        QCoro::Task<void> capturing = p.app.menuViewModel().captureScroll();
        if (!spinUntil([&] { return desktop.pixel(probe) != undimmed; }, 20000)) {
            state.SkipWithError("no selection overlay");
            break;
        }
        spinFor(300);
        desktop.pointer(selection.topLeft());
        spinFor(50);
        desktop.button(true);
        for (int i = 1; i <= 8; ++i) {
            desktop.pointer(selection.topLeft() + (selection.bottomRight() - selection.topLeft()) * i / 8);
            spinFor(15);
        }
        desktop.button(false);
        if (!spinUntil([&] { return bar.panel() && bar.panel()->isVisible() && service.isTimerRunning(); })) {
            state.SkipWithError("no scrolling capture bar");
            break;
        }
        desktop.pointer(selection.center());
        spinFor(500);
        const qsizetype itemsBefore = store.items().size();

        std::atomic<bool> turned = false;
        int frames = 0;
        const QMetaObject::Connection counting
            = QObject::connect(&service, &ScrollCaptureService::frameProcessed, [&frames] { ++frames; });
        const double framesCpuBefore = threadsCpuMs("Scroll frames");
        // What the process holds while the wheel turns, read every 20 ms:
        // all of it, and its shared memory (the windows' drawing surfaces
        // the X server reads, the grabber's segments).
        std::atomic<bool> sampling = true;
        double mostRss = resting.rss;
        double mostShared = resting.shmem;
        std::thread sampler([&] {
            while (sampling) {
                const bench::MemoryFigures now = bench::memoryOf(0);
                mostRss = std::max(mostRss, now.rss);
                mostShared = std::max(mostShared, now.shmem);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        StallWatch watch;
        std::thread hand([&] {
            bench::XTestDesktop handDesktop;
            // 7 clicks each 0.6 s, one at a time.
            for (int i = 0; i < clicks; ++i) {
                handDesktop.wheel(5, 1);
                std::this_thread::sleep_for(std::chrono::microseconds(600000 / 7));
            }
            turned = true;
        });
        spinUntil([&] { return bool(turned); }, 600000);
        spinFor(1500);
        const double done = watch.elapsedMs();
        watch.stop();
        hand.join();
        sampling = false;
        sampler.join();
        worst.add(watch, done);
        QObject::disconnect(counting);
        // The overlay's windows' drawing memory, 4 bytes a device pixel.
        double overlayMiB = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *overlay = qobject_cast<ScrollCaptureOverlayPanel *>(widget); overlay && overlay->isVisible())
                overlayMiB += overlay->width() * overlay->height() * overlay->devicePixelRatioF()
                    * overlay->devicePixelRatioF() * 4 / (1 << 20);
        worst.add("overlay_window_MiB", overlayMiB);
        worst.add("scroll_rss_over_rest_MiB", mostRss - restingMiB);
        worst.add("scroll_shared_over_rest_MiB", mostShared - resting.shmem);
        // How often a frame came, and the frames' thread's own work for each.
        worst.add("ms_per_frame", done / std::max(1, frames));
        worst.add("frames_thread_cpu_ms_per_frame", (threadsCpuMs("Scroll frames") - framesCpuBefore) / std::max(1, frames));
        const double joined = service.currentTotalHeight();
        worst.add("rows_lost", std::max(0.0, clicks * scrollingPageLook.step + selection.height() - joined));

        // Done, as the user clicks it, and the memory until the history has
        // the picture.
        const bench::MemoryFigures before = bench::memoryOf(0);
        bench::resetPeak(0);
        ScrollCaptureFloatingBarView *view = bar.barView();
        const QPoint doneAt = view->doneButton()->mapToGlobal(view->doneButton()->rect().center());
        desktop.pointer(doneAt);
        spinFor(50);
        desktop.button(true);
        desktop.button(false);
        const bool recorded = spinUntil([&] { return store.items().size() > itemsBefore; }, 120000);
        const bench::MemoryFigures after = bench::memoryOf(0);
        const double pictureMiB = double(selection.width()) * joined * 4 / (1 << 20);
        worst.add("picture_MiB", pictureMiB);
        worst.add("held_over_picture_MiB", before.rss - restingMiB - pictureMiB);
        worst.add("peak_over_picture_MiB", after.peak - before.rss - pictureMiB);
        if (!recorded)
            state.SkipWithError("the history never had the picture");
        for (FloatingThumbnailPanel *shownCard : shownCards())
            for (CornerButton *button : shownCard->findChildren<CornerButton *>())
                if (button->glyph() == CornerButton::Glyph::close)
                    button->click();
        spinUntil([] { return shownCards().isEmpty(); }, 10000);
        spinUntil([&] { return bool(capturing.isReady()); });
        spinFor(1500);
    }
}

} // namespace

BENCHMARK(BM_HistoryCopy)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySaveAs)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOpen)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardEdit)->Arg(2160)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeys)->Args({30000, 0})->Args({20000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderDrag)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenChange)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowCaptureAndDragOut)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollingCapture)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == windowArgument)
        return showPageWindow(argc, argv);
    if (argc > 1 && std::string(argv[1]) == scrollingPageArgument)
        return showScrollingPage(argc, argv);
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
