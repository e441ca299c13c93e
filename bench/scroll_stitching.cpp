// Stitching a scrolling capture: aligning a 1200x800 frame with the one before
// (exact rows, fixed bars, noise; speckled and rendered text; whole windows
// with a sticky sidebar, a scroll bar, a page's bar, a prompt; and a scroll
// too fast for the frames to share anything, which must cost no more), adding a frame to a tall picture (the cost
// must not follow the picture's height), the live preview's copy, and the
// one copy of the whole picture when the capture ends.

#include "imaging/ImageRegistration.h"
#include "scroll/FrameStitcher.h"

#include "BenchMain.h"
#include "support/DocumentPicture.h"
#include "support/ScrollCorpusRun.h"
#include "support/TextPage.h"

#include <benchmark/benchmark.h>

using namespace framelark;
using framelark::test::barPicture;
using framelark::test::documentPicture;
using framelark::test::ScrollingView;
using framelark::test::textPagePicture;
using framelark::test::withNoise;

namespace {

const QSize frameSize(1200, 800);

const ScrollingView &page()
{
    static const ScrollingView view {documentPicture(QSize(frameSize.width(), 24000), 5), frameSize};
    return view;
}

const ScrollingView &pageWithBars()
{
    static const ScrollingView view = [] {
        ScrollingView v = page();
        v.header = 64;
        v.footer = 40;
        v.sidebar = 200;
        v.scrollBar = 14;
        return v;
    }();
    return view;
}

const ScrollingView &textPage()
{
    static const ScrollingView view {textPagePicture(QSize(frameSize.width(), 6000)), frameSize};
    return view;
}

// Two frames `moved` rows apart; none expected when they share nothing.
void alignPair(benchmark::State &state, const ScrollingView &view, int noise, int moved = 120)
{
    QImage earlier = view.frame(1000);
    QImage later = view.frame(1000 + moved);
    if (noise > 0) {
        earlier = withNoise(earlier, noise, 1);
        later = withNoise(later, noise, 2);
    }
    const bool shared = moved < frameSize.height();
    for (auto _ : state) {
        auto alignment = alignVertically(earlier, later);
        benchmark::DoNotOptimize(alignment);
        if (shared ? (!alignment || alignment->offset != moved) : alignment.has_value())
            state.SkipWithError("wrong offset");
    }
    state.SetLabel(shared ? "1200x800, moved " + std::to_string(moved) + " rows" : "1200x800, nothing shared");
}

void BM_AlignExactRows(benchmark::State &state)
{
    alignPair(state, page(), 0);
}
BENCHMARK(BM_AlignExactRows)->Unit(benchmark::kMillisecond);

void BM_AlignWithFixedBars(benchmark::State &state)
{
    alignPair(state, pageWithBars(), 0);
}
BENCHMARK(BM_AlignWithFixedBars)->Unit(benchmark::kMillisecond);

void BM_AlignUnderNoise(benchmark::State &state)
{
    alignPair(state, page(), 3);
}
BENCHMARK(BM_AlignUnderNoise)->Unit(benchmark::kMillisecond);

void BM_AlignTooFarApart(benchmark::State &state)
{
    alignPair(state, page(), int(state.range(0)), 1500);
}
BENCHMARK(BM_AlignTooFarApart)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_AlignText(benchmark::State &state)
{
    alignPair(state, textPage(), int(state.range(0)));
}
BENCHMARK(BM_AlignText)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_AlignTextTooFarApart(benchmark::State &state)
{
    alignPair(state, textPage(), int(state.range(0)), 1500);
}
BENCHMARK(BM_AlignTextTooFarApart)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// Whole windows of programs at 1200x800: a browser with a sidebar that
// scrolls, then sticks (0: while it sticks between the two frames, 1: once
// stuck), a browser with a page's own bar and its shadow (2), a pager
// whose prompt changes (3), and a word processor that places its lines one
// by one, some of them a row off where the move puts the rest (4); each
// with what stays around the page left out.
const ScrollingView &window(int kind)
{
    static const std::vector<ScrollingView> windows = [] {
        std::vector<ScrollingView> made;
        ScrollingView sticky {documentPicture(QSize(1200 - 260 - 15, 24000), 6), frameSize, 87, 4, 260, 15};
        sticky.sidebarPicture = barPicture(QSize(260, 2000), qRgb(242, 242, 242), 12);
        sticky.stickAt = 160;
        sticky.drawnScrollBar = true;
        made.push_back(sticky);
        ScrollingView bar {documentPicture(QSize(1200 - 15, 24000), 7), frameSize, 87, 4, 0, 15};
        bar.pageBar = 40;
        bar.shadow = 3;
        bar.drawnScrollBar = true;
        made.push_back(bar);
        ScrollingView pager {textPagePicture(QSize(frameSize.width(), 6000)), frameSize, 2, 2 + 19};
        pager.lineHeight = test::textPageLineHeight;
        pager.statusLine = 19;
        made.push_back(pager);
        ScrollingView writer {textPagePicture(QSize(1200 - 15, 6000)), frameSize, 70, 24, 0, 15};
        writer.drawnScrollBar = true;
        writer.roundedLines = test::textPageLineHeight;
        made.push_back(writer);
        return made;
    }();
    return windows[size_t(kind)];
}

void BM_AlignWholeWindow(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const ScrollingView &view = window(kind == 0 ? 0 : kind - 1);
    const int from = kind == 0 ? 60 : 1000 - 1000 % test::textPageLineHeight;
    // A word processor's wheel click moves 48 rows.
    const int moved = kind == 3 ? 6 * test::textPageLineHeight : kind == 4 ? 48 : 120;
    const QImage earlier = view.frame(from);
    const QImage later = view.frame(from + moved);
    for (auto _ : state) {
        auto alignment = alignVertically(earlier, later);
        benchmark::DoNotOptimize(alignment);
        if (!alignment || alignment->offset != moved)
            state.SkipWithError("wrong offset");
    }
    const char *names[] = {
        "sidebar sticking", "sidebar stuck", "page's bar and shadow", "pager's prompt", "lines a row off"};
    state.SetLabel(std::string("1200x800, ") + names[kind] + ", moved " + std::to_string(moved) + " rows");
}
BENCHMARK(BM_AlignWholeWindow)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A stitcher whose picture is `rows` tall, ended by the frame at `scroll`.
FrameStitcher tallStitcher(int rows, int &scroll)
{
    FrameStitcher stitcher;
    scroll = 0;
    stitcher.start(page().frame(0));
    while (stitcher.size().height() < rows) {
        scroll += 700;
        stitcher.add(page().frame(scroll));
    }
    return stitcher;
}

// One frame scrolled 100 rows further, aligned and added; between rounds the
// picture is cut back (untimed) so that it keeps its height.
void BM_AddFrameToTallPicture(benchmark::State &state)
{
    int scroll = 0;
    FrameStitcher stitcher = tallStitcher(int(state.range(0)), scroll);
    const QImage base = page().frame(scroll);
    const QImage further = page().frame(scroll + 100);
    for (auto _ : state) {
        const FrameStitcher::Step step = stitcher.add(further);
        if (step.outcome != FrameStitcher::Outcome::appended)
            state.SkipWithError("not appended");
        state.PauseTiming();
        stitcher.add(base);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(stitcher.size().height()) + " rows tall");
}
BENCHMARK(BM_AddFrameToTallPicture)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PreviewOfTallPicture(benchmark::State &state)
{
    int scroll = 0;
    const FrameStitcher stitcher = tallStitcher(int(state.range(0)), scroll);
    for (auto _ : state)
        benchmark::DoNotOptimize(stitcher.preview({400, 960}));
    state.SetLabel(std::to_string(stitcher.size().height()) + " rows tall");
}
BENCHMARK(BM_PreviewOfTallPicture)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WholePictureAtTheEnd(benchmark::State &state)
{
    int scroll = 0;
    const FrameStitcher stitcher = tallStitcher(20000, scroll);
    for (auto _ : state)
        benchmark::DoNotOptimize(stitcher.image());
    state.SetLabel(std::to_string(stitcher.size().height()) + " rows tall");
    state.SetBytesProcessed(state.iterations() * qint64(stitcher.size().width()) * stitcher.size().height() * 4);
}
BENCHMARK(BM_WholePictureAtTheEnd)->Unit(benchmark::kMillisecond);

// Every scroll pattern over one kind of page, each picture compared row by
// row with the document: the counters tell how many came out exact, how
// many joined rows in the wrong place (must be none), how many stopped
// short with the user told, how many stopped short in silence, and the rows
// all of them together are short of their last frame. With the scroll input
// watched (1) and without (0).
void BM_Corpus(benchmark::State &state)
{
    const test::PageKind kind = test::pageKinds()[size_t(state.range(0))];
    const bool inputWatched = state.range(1) != 0;
    const test::ScrollingView view = test::corpusView(kind);
    int verdicts[4] = {};
    int rowsLost = 0;
    // One letter a pattern, in their order: Exact, Told, Short in silence,
    // Wrong join.
    std::string letters;
    for (auto _ : state) {
        std::fill(std::begin(verdicts), std::end(verdicts), 0);
        rowsLost = 0;
        letters.clear();
        for (const test::ScrollPattern pattern : test::scrollPatterns()) {
            int lost = 0;
            const test::CorpusVerdict verdict
                = test::stitchCorpusCapture(view, test::corpusFrames(view, pattern), inputWatched, &lost);
            ++verdicts[int(verdict)];
            rowsLost += lost;
            letters += "ETSW"[int(verdict)];
        }
    }
    state.counters["exact"] = verdicts[int(test::CorpusVerdict::exact)];
    state.counters["wrongJoins"] = verdicts[int(test::CorpusVerdict::wrongJoin)];
    state.counters["told"] = verdicts[int(test::CorpusVerdict::toldRefusal)];
    state.counters["silentShort"] = verdicts[int(test::CorpusVerdict::silentShortfall)];
    state.counters["rowsLost"] = rowsLost;
    state.SetLabel(test::nameOf(kind).toStdString() + (inputWatched ? "" : ", input not watched") + " " + letters);
}
BENCHMARK(BM_Corpus)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(test::pageKinds().size()) - 1, 1), {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The text page is drawn with a font: that needs an application.
    return framelark::bench::runPictureBenchmarks(argc, argv);
}
