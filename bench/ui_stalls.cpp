// How long the main thread stops answering while the user does what reads,
// decodes or writes on their behalf: the history panel's Copy, Save As and
// Open in Editor of a 1080-row and of a 20,000-row capture, a card's Edit of
// a 3840x2160 and of a 20,000-row capture, keys pressed in the editor of a
// 30,000-row capture once it shows (an arrow, Ctrl+Z, Escape), a drag of a
// Preferences slider over 20 steps, and a change of the screens followed by
// what the editor asks of the desktop when it opens. The real program's
// parts in this process (the application object, the shared history store
// and settings), driven as the user drives them; StallProgram.h says what
// each benchmark reports. A benchmark's end is when the clipboard holds the
// picture, the file is written, the editor shows the picture and has drawn
// its first frames for 300 ms, the last step is stored, or the desktop's
// answer is used.
// Save As also gives the longest waits up to the save dialog ("to_dialog_ms")
// and after its confirmation ("after_dialog_ms") apart: the dialog's own
// opening is Qt's file dialog reading the folder. The screen change also
// gives the time the editor's question to the desktop took ("defaults_ms").
//
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_ui_stalls
#include "StallProgram.h"
#include "XTestDesktop.h"

#include "editor/lifecycle/EditorCoordinator.h"
#include "editor/window/EditorPanel.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "settings/EditorDefaultsSettingsView.h"
#include "settings/PreferencesView.h"
#include "settings/SliderGroup.h"
#include "settings/SteppedSlider.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <initializer_list>
#include <iterator>

using namespace framelark;
using namespace framelark::bench;

namespace {

void BM_HistoryCopy(benchmark::State &state)
{
    Program &p = program();
    HistoryViewModel &panel = p.panel();
    const HistoryItem item = p.item(int(state.range(0)));
    Worst worst(state, "copy " + std::to_string(state.range(0)));
    for (auto _ : state) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        idleFor(100);
        // Told by the clipboard's signal rather than asked: asking for its
        // content is a round trip to the X server, which a busy server
        // answers late, and the wait would count as the program's.
        bool changed = false;
        const QMetaObject::Connection told
            = QObject::connect(clipboard, &QClipboard::dataChanged, [&] { changed = true; });
        StallWatch watch;
        panel.copyItem(item);
        idleUntil([&] { return changed; });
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
        idleUntil([&] { return (dialog = shownSaveDialog()) != nullptr; });
        const double dialogMs = toDialog.elapsedMs();
        toDialog.stop();
        if (!dialog) {
            state.SkipWithError("no save dialog");
            break;
        }
        idleFor(300);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        field->setText(target);
        StallWatch afterDialog;
        QTest::keyClick(field, Qt::Key_Return);
        const bool written = idleUntil([&] { return QFileInfo(target).isFile(); });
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
        idleFor(200);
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
        const bool shown = idleUntil([&] { return editor.isEditorVisible(); });
        const double done = watch.elapsedMs();
        // The first frames of the picture in the window.
        idleFor(300);
        watch.stop();
        worst.add(watch, done);
        if (!shown)
            state.SkipWithError("the editor never showed the picture");
        // Closed as it came: nothing changed, so the next picture opens at
        // once. Closing copies the picture; that is waited for too.
        editor.closeEditor();
        idleUntil([&] { return !editor.panel(); });
        idleFor(1500);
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
        const bool shown = idleUntil([&] { return editor.isEditorVisible(); });
        const double done = watch.elapsedMs();
        idleFor(300);
        watch.stop();
        worst.add(watch, done);
        if (!shown)
            state.SkipWithError("the editor never showed the picture");
        // Nothing changed: the card gets its picture back at once.
        editor.requestClose();
        idleUntil([&] { return ended && !editor.isEditorVisible(); });
        idleFor(1500);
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
        if (!idleUntil([&] { return editor.isEditorVisible() && editor.panel()->isActiveWindow(); }, 30000)) {
            state.SkipWithError("the editor never showed the picture or never had the keys");
            break;
        }
        // Where the keys go when the desktop gives the focus by the pointer.
        desktop.pointer(editor.panel()->mapToGlobal(editor.panel()->rect().center()));
        idleFor(300);
        const auto press = [&](const char *name, std::initializer_list<quint32> keys,
                               const std::function<bool()> &took = {}) {
            StallWatch watch;
            for (const quint32 key : keys)
                desktop.key(key, true);
            for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
                desktop.key(*key, false);
            const bool done = !took || idleUntil(took, 60000);
            const double doneMs = watch.elapsedMs();
            idleFor(300);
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
        idleUntil([&] { return !editor.panel(); });
        idleFor(1500);
    }
}

void BM_SliderDrag(benchmark::State &state)
{
    Program &p = program();
    p.app.openPreferences();
    PreferencesView *preferences = p.app.preferencesWindow();
    idleUntil([&] { return preferences->isVisible(); });
    auto *page = qobject_cast<EditorDefaultsSettingsView *>(preferences->page(QStringLiteral("Editor")));
    for (int i = 0; i < 8; ++i)
        if (preferences->tabText(i) == QStringLiteral("Editor"))
            preferences->setCurrentIndex(i);
    idleFor(300);
    SteppedSlider *slider = page->paddingGroup()->slider();
    const int steps = 20;
    Worst worst(state, "slider");
    for (auto _ : state) {
        slider->setValue(slider->minimum());
        idleFor(200);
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
            idleFor(16);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x0 + int(steps * stepWidth), y));
        idleFor(100);
        const double done = watch.elapsedMs();
        watch.stop();
        worst.add(watch, done);
        worst.add("steps_taken", (program().settings().defaultPadding() - before) / 10);
    }
    preferences->close();
    idleFor(300);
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
        const bool changed = idleUntil([&] { return QGuiApplication::screens().size() != before; }, 10000);
        QElapsedTimer asking;
        asking.start();
        const DocumentDefaults defaults = program().settings().documentDefaults();
        worst.add("defaults_ms", double(asking.nsecsElapsed()) / 1e6);
        idleFor(300);
        const double done = watch.elapsedMs();
        watch.stop();
        worst.add(watch, done);
        benchmark::DoNotOptimize(defaults);
        if (!changed)
            state.SkipWithError("the program never saw the screens change");
    }
    program().settings().setDefaultBackgroundType(QStringLiteral("none"));
}

} // namespace

BENCHMARK(BM_HistoryCopy)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySaveAs)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOpen)->Arg(1080)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardEdit)->Arg(2160)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeys)->Args({30000, 0})->Args({20000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderDrag)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenChange)->Iterations(4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStallBenchmarks(argc, argv);
}
