// The history panel over a store of 10,000 captures, as the user meets it:
// from opening the panel (the store already loaded) to its first painted
// frame ("first_frame"); to the frame where every cell in view shows its
// thumbnail, read from the thumbnail files ("thumbnails_in_view"); typing
// into the search or switching the date filter, up to the repainted frame
// ("search", "date_filter"); one page of scrolling ("scroll_page") and one
// step of the keyboard focus ("focus_step"), each up to its frame; and, after
// flicking through several pages, until the page come to shows all its
// thumbnails ("thumbnails_after_flick"). Wall time per panel, change or frame.
#include "BenchMain.h"
#include "history/HistoryGridView.h"
#include "history/HistoryIndex.h"
#include "history/HistoryPanelView.h"
#include "history/HistoryStorageService.h"
#include "history/HistoryViewModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using namespace framelark;

namespace {

constexpr int storeSize = 10000;
// Thumbnail files are written for the newest items only: far more than a
// panel shows before scrolling.
constexpr int thumbnailFiles = 200;
const QSize panelSize(520, 600);

QList<HistoryItem> generatedItems(const QDateTime &now)
{
    QRandomGenerator random(42);
    QList<HistoryItem> items;
    items.reserve(storeSize);
    for (int i = 0; i < storeSize; ++i) {
        HistoryItem item;
        item.id = QUuid::createUuid();
        item.filename = HistoryItem::filenameFor(item.id);
        // Newest first, some five minutes apart: every date section is met.
        item.capturedAt = now.addSecs(-qint64(i) * 300 - random.bounded(300));
        item.mode = allCases<HistoryCaptureMode>()[i % 5];
        item.rectWidth = 200 + random.bounded(1800);
        item.rectHeight = 100 + random.bounded(1000);
        item.fileSize = 50000 + random.bounded(5000000);
        item.isFavorited = i % 17 == 0;
        items.append(item);
    }
    return items;
}

QImage thumbnailLike(int seed)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xf2, 0xf5));
    QPainter painter(&image);
    QRandomGenerator random(seed);
    painter.fillRect(0, 0, 400, 20, QColor(0x2b, 0x2d, 0x42));
    for (int y = 40; y < 280; y += 14)
        for (int x = 10; x < 200; x += 6 + random.bounded(20))
            painter.fillRect(x, y, 3 + random.bounded(12), 6, QColor(0x33, 0x33, 0x33));
    painter.fillRect(220, 40, 160, 220, QColor::fromHsv(seed * 37 % 360, 160, 220));
    return image;
}

// The store of `storeSize` items in a folder of its own, opened as the
// program opens it, with the thumbnail files of the newest items.
struct LargeStore {
    QTemporaryDir dir;
    std::unique_ptr<HistoryStorageService> service;

    LargeStore()
    {
        const QString root = dir.path() + QStringLiteral("/Framelark/History");
        QDir().mkpath(root);
        QFile index(root + QStringLiteral("/index.json"));
        index.open(QIODevice::WriteOnly);
        index.write(HistoryIndex::encode(generatedItems(QDateTime::currentDateTime())));
        index.close();
        HistoryStorageService::Options options;
        options.rootPath = root;
        options.historyEnabled = [] { return true; };
        service = std::make_unique<HistoryStorageService>(options);
        const QList<HistoryItem> &items = service->items();
        for (int i = 0; i < std::min<int>(thumbnailFiles, items.size()); ++i)
            thumbnailLike(i).save(service->thumbnailPath(items[i]), "JPG", 80);
    }

    static LargeStore &shared()
    {
        static LargeStore store;
        return store;
    }
};

// An open panel: its model over the store's list and its view, shown at the
// default size and painted once.
struct Panel {
    HistoryViewModel model;
    HistoryPanelView view;

    explicit Panel(HistoryStorageService &store)
        : model(store, {})
        , view((model.loadItems(), model))
    {
        view.resize(panelSize);
        view.show();
    }
};

bool everyCellInViewHasItsThumbnail(const Panel &panel)
{
    const HistoryGridView *grid = panel.view.grid();
    const QRectF inView
        = QRectF(grid->viewport()->rect()).translated(0, grid->verticalScrollBar()->value());
    for (const HistoryGridView::Cell &cell : grid->cells()) {
        if (cell.rect.intersects(inView) && !panel.model.hasThumbnail(cell.item.id))
            return false;
    }
    return true;
}

void waitForThumbnailsInView(const Panel &panel)
{
    while (!everyCellInViewHasItsThumbnail(panel))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// The scroll positions of the pages that hold items with thumbnail files.
QList<int> pagesWithThumbnails(const Panel &panel)
{
    const HistoryGridView *grid = panel.view.grid();
    const int page = grid->viewport()->height();
    const double end = grid->cells()[thumbnailFiles - 1].rect.top();
    QList<int> pages;
    for (int top = 0; top + page < end; top += page)
        pages << top;
    return pages;
}

void firstFrame(benchmark::State &state)
{
    HistoryStorageService &store = *LargeStore::shared().service;
    for (auto _ : state) {
        auto panel = std::make_unique<Panel>(store);
        const QPixmap frame = panel->view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        if (panel->view.grid()->cells().size() != storeSize)
            state.SkipWithError("items missing from the grid");
        // Lets the thumbnails asked for arrive before the panel goes.
        waitForThumbnailsInView(*panel);
        panel.reset();
        state.ResumeTiming();
    }
}

void thumbnailsInView(benchmark::State &state)
{
    HistoryStorageService &store = *LargeStore::shared().service;
    qsizetype shown = 0;
    for (auto _ : state) {
        auto panel = std::make_unique<Panel>(store);
        QPixmap frame = panel->view.grab();
        waitForThumbnailsInView(*panel);
        frame = panel->view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        shown = 0;
        for (const HistoryGridView::Cell &cell : panel->view.grid()->cells())
            shown += panel->model.hasThumbnail(cell.item.id) ? 1 : 0;
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["thumbnails"] = double(shown);
}

void search(benchmark::State &state)
{
    Panel panel(*LargeStore::shared().service);
    // Typing a letter at a time into the search, then clearing it.
    const QStringList texts{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QString()};
    qsizetype step = 0;
    for (auto _ : state) {
        panel.model.setSearchText(texts[step++ % texts.size()]);
        const QPixmap frame = panel.view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void dateFilter(benchmark::State &state)
{
    Panel panel(*LargeStore::shared().service);
    const auto &filters = allCases<HistoryDateFilter>();
    std::size_t step = 0;
    for (auto _ : state) {
        panel.model.setDateFilter(filters[++step % filters.size()]);
        const QPixmap frame = panel.view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void scrollPage(benchmark::State &state)
{
    Panel panel(*LargeStore::shared().service);
    QScrollBar *bar = panel.view.grid()->verticalScrollBar();
    const QList<int> pages = pagesWithThumbnails(panel);
    qsizetype step = 0;
    for (auto _ : state) {
        // The thumbnails are not waited for: the frame shows what is at hand.
        bar->setValue(pages[step++ % pages.size()]);
        const QPixmap frame = panel.view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void focusStep(benchmark::State &state)
{
    Panel panel(*LargeStore::shared().service);
    for (auto _ : state) {
        panel.model.moveFocusToNext();
        const QPixmap frame = panel.view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}

void thumbnailsAfterFlick(benchmark::State &state)
{
    constexpr int flickedPages = 8;
    HistoryStorageService &store = *LargeStore::shared().service;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<Panel>(store);
        QScrollBar *bar = panel->view.grid()->verticalScrollBar();
        const QList<int> pages = pagesWithThumbnails(*panel);
        QPixmap frame = panel->view.grab();
        state.ResumeTiming();
        // A page at a time, a frame each, as a quick flick of the wheel shows
        // them; then the page it stopped at fills in.
        for (int page = 1; page <= flickedPages; ++page) {
            bar->setValue(pages[page % pages.size()]);
            frame = panel->view.grab();
            QCoreApplication::processEvents();
        }
        waitForThumbnailsInView(*panel);
        frame = panel->view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        // The thumbnails still asked for arrive before the panel goes.
        for (const int top : pages) {
            bar->setValue(top);
            waitForThumbnailsInView(*panel);
        }
        panel.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(firstFrame)->Name("first_frame")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(thumbnailsInView)->Name("thumbnails_in_view")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(search)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(dateFilter)->Name("date_filter")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(scrollPage)->Name("scroll_page")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(focusStep)->Name("focus_step")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(thumbnailsAfterFlick)
    ->Name("thumbnails_after_flick")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the user's folders stay out of the real home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
