// How long the main thread stops answering while the user captures what
// another program shows: a window capture (the picker over a large window of
// another program, the pointer moved onto it, a click) and a drag of its card
// out to the desktop right after it, while the history still records the
// capture; a scrolling capture of a page of another program 20,000 rows
// long, scrolled by the wheel 6 to 8 clicks each 0.6 s as a hand turns it,
// from the first click to the last frame. The other program is this bench
// started again in a process of its own. The real program's parts in this
// process, driven as the user drives them; StallProgram.h says what each
// benchmark reports.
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
//
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_capture_stalls
#include "MemoryAtRest.h"
#include "NumberedPage.h"
#include "StallProgram.h"
#include "XTestDesktop.h"

#include "capture/CaptureViewModel.h"
#include "capture/WindowPickerOverlayView.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureFloatingBarView.h"
#include "scroll/ScrollCaptureOverlayPanel.h"
#include "scroll/ScrollCaptureService.h"
#include "thumbnail/CornerButton.h"
#include "thumbnail/DraggableImageView.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"

#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

using namespace framelark;
using namespace framelark::bench;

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
        idleUntil(
            [&] { return desktop.pixel(inside) == wanted || window.process->state() == QProcess::NotRunning; }, 20000);
        window.shown = desktop.pixel(inside) == wanted;
        idleFor(500);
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

// Each card is closed by its button, the capture's flow is let end, and the
// next capture starts from the desktop.
void closeTheCardsAfter(const QCoro::Task<void> &capturing)
{
    for (FloatingThumbnailPanel *shownCard : shownCards())
        for (CornerButton *button : shownCard->findChildren<CornerButton *>())
            if (button->glyph() == CornerButton::Glyph::close)
                button->click();
    idleUntil([] { return shownCards().isEmpty(); }, 10000);
    idleUntil([&] { return bool(capturing.isReady()); });
    idleFor(1500);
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
        idleFor(300);
        const qsizetype cardsBefore = shownCards().size();
        StallWatch watch;
        QCoro::Task<void> capturing = p.app.menuViewModel().captureWindow();
        WindowPickerOverlayView *picker = nullptr;
        idleUntil([&] { return (picker = shownWindow<WindowPickerOverlayView>()) != nullptr; });
        idleFor(200);
        desktop.pointer(pageFrame.center());
        const bool hovered = picker && idleUntil([&] { return !picker || picker->hoveredWindow().has_value(); });
        idleFor(200);
        desktop.button(true);
        desktop.button(false);
        const bool shown = idleUntil([&] { return shownCards().size() > cardsBefore; });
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
        idleUntil([&] { return bool(released); });
        ended = true;
        idleFor(300);
        const double dragged = dragWatch.elapsedMs();
        dragWatch.stop();
        seeDrag.stop();
        hand.join();
        drag.add(dragWatch, dragged);
        drag.add("wrote_a_file", QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > filesBefore);
        if (!dragging)
            state.SkipWithError("the card's picture was never dragged");
        closeTheCardsAfter(capturing);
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
        idleFor(800);
        const QPoint probe = selection.topRight() + QPoint(-5, 5);
        const QRgb undimmed = desktop.pixel(probe);
        const bench::MemoryFigures resting = bench::memoryOf(0);
        const double restingMiB = resting.rss;
        QCoro::Task<void> capturing = p.app.menuViewModel().captureScroll();
        if (!idleUntil([&] { return desktop.pixel(probe) != undimmed; }, 20000)) {
            state.SkipWithError("no selection overlay");
            break;
        }
        idleFor(300);
        desktop.pointer(selection.topLeft());
        idleFor(50);
        desktop.button(true);
        for (int i = 1; i <= 8; ++i) {
            desktop.pointer(selection.topLeft() + (selection.bottomRight() - selection.topLeft()) * i / 8);
            idleFor(15);
        }
        desktop.button(false);
        if (!idleUntil([&] { return bar.panel() && bar.panel()->isVisible() && service.isTimerRunning(); })) {
            state.SkipWithError("no scrolling capture bar");
            break;
        }
        desktop.pointer(selection.center());
        idleFor(500);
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
        idleUntil([&] { return bool(turned); }, 600000);
        idleFor(1500);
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
        idleFor(50);
        desktop.button(true);
        desktop.button(false);
        const bool recorded = idleUntil([&] { return store.items().size() > itemsBefore; }, 120000);
        const bench::MemoryFigures after = bench::memoryOf(0);
        const double pictureMiB = double(selection.width()) * joined * 4 / (1 << 20);
        worst.add("picture_MiB", pictureMiB);
        worst.add("held_over_picture_MiB", before.rss - restingMiB - pictureMiB);
        worst.add("peak_over_picture_MiB", after.peak - before.rss - pictureMiB);
        if (!recorded)
            state.SkipWithError("the history never had the picture");
        closeTheCardsAfter(capturing);
    }
}

} // namespace

BENCHMARK(BM_WindowCaptureAndDragOut)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollingCapture)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == windowArgument)
        return showPageWindow(argc, argv);
    if (argc > 1 && std::string(argv[1]) == scrollingPageArgument)
        return showScrollingPage(argc, argv);
    return runStallBenchmarks(argc, argv);
}
