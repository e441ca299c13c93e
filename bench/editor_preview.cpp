// The editor's live preview of a 3840x2160 screenshot framed on a gradient,
// with a shadow, rounded corners and two blurs, shown in a canvas of
// 1600x900 points on a screen of ratio 1 or 2:
// - moving an effect: one pointer event is the store's update of the effect
//   list and the repaint of the preview (the effects redone on the shown
//   screenshot, the other layers kept);
// - undo: a change undone, to the repainted preview; and the undo of a change
//   that no layer shows (an arrow), which is the swap of documents alone.
// Figures are wall time per event; "median_ms" and "p95_ms" come from the
// individual events. Arguments ending in 1 run on one thread and count that
// thread's processor time, so that other work on a busy machine does not
// count; in 0 on every core, wall time.
#include "BenchMain.h"
#include "PoolThreads.h"
#include "ScreenshotLike.h"
#include "editor/lifecycle/EditorStateManager.h"

#include <QPainter>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace framelark;

namespace {

const QSize screen(3840, 2160);
const QSizeF view(1600, 900);

const QImage &screenshot()
{
    static const QImage image = bench::screenshotLike(screen.width(), screen.height());
    return image;
}

EffectAnnotation blur(Rect rect, double radius)
{
    EffectAnnotation e;
    e.rect = rect;
    e.style.mode = ObfuscateMode::blurSmooth;
    e.style.intensity = radius;
    return e;
}

EditorState framedDocument()
{
    EditorState state = EditorState::fromImage(screenshot(), {});
    state.canvas.padding = 96;
    state.canvas.background
        = BackgroundStyle::gradient(GradientConfig::linear({Color::systemPink(), Color::systemOrange()}, 45));
    state.image.cornerRadius = 24;
    state.shadow = {true, {0, 20}, 40, 0.5f, Color::black()};
    state.list<EffectAnnotation>() = {blur({200, 300, 600, 200}, 10), blur({2800, 1500, 700, 300}, 20)};
    return state;
}

// The store of the document, its preview at the size the canvas shows it.
struct Editor {
    explicit Editor(double ratio)
        : store(framedDocument())
    {
        const Size output = store.state().canvas.outputSize();
        const double scale = std::min(view.width() / output.width, view.height() / output.height);
        store.renderer().setDevicePixelRatio(ratio);
        store.renderer().render(store.state(), scale);
        target = QImage((store.renderer().canvasSize() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::transparent);
        repaint();
    }
    void repaint()
    {
        QPainter painter(&target);
        store.renderer().paint(painter);
    }

    EditorStateManager store;
    QImage target;
};

void reportEvents(benchmark::State &state, std::vector<double> &seconds)
{
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["p95_ms"] = seconds[seconds.size() * 95 / 100] * 1e3;
}

// Seconds of wall time, or of this thread's processor time (for one-thread
// runs, so that other work on a busy machine does not count).
double now(bool threadTime)
{
    timespec t {};
    clock_gettime(threadTime ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_MoveEffect(benchmark::State &state)
{
    const double ratio = double(state.range(0));
    const QSizeF size(state.range(1), state.range(2));
    const bool oneThread = state.range(3) != 0;
    const bench::PoolThreads threads(oneThread);
    Editor editor(ratio);
    EditorStateManager &store = editor.store;
    QList<EffectAnnotation> effects = store.state().list<EffectAnnotation>();
    effects.append(blur({400, 600, size.width(), size.height()}, 10));
    store.updateEffects(effects);
    const int screenshotsBefore = store.renderer().rebuilds().screenshot;

    std::vector<double> seconds;
    std::vector<double> updates;
    double dx = 12;
    const auto gesture = store.beginInteractiveDrag();
    for (auto _ : state) {
        const double start = now(oneThread);
        Rect &moved = effects.last().rect;
        if (moved.maxX() + dx > screen.width() || moved.minX() + dx < 0)
            dx = -dx;
        moved.x += dx;
        moved.y += dx / 3;
        store.updateEffects(effects);
        const double updated = now(oneThread);
        editor.repaint();
        const double s = now(oneThread) - start;
        state.SetIterationTime(s);
        seconds.push_back(s);
        updates.push_back(updated - start);
    }
    store.endInteractiveDrag(gesture);
    reportEvents(state, seconds);
    std::sort(updates.begin(), updates.end());
    state.counters["update_median_ms"] = updates[updates.size() / 2] * 1e3;
    // The shown screenshot was reduced once, before the drag: an event never
    // copies the full picture.
    state.counters["screenshot_rebuilds"] = store.renderer().rebuilds().screenshot - screenshotsBefore;
    state.counters["device_px"] = editor.target.width() * editor.target.height();
}

void BM_Undo(benchmark::State &state)
{
    const double ratio = double(state.range(0));
    const bool shownChange = state.range(1) != 0;
    const bool oneThread = state.range(2) != 0;
    const bench::PoolThreads threads(oneThread);
    Editor editor(ratio);
    EditorStateManager &store = editor.store;
    if (shownChange) {
        QList<EffectAnnotation> effects = store.state().list<EffectAnnotation>();
        effects[0].rect.x += 300;
        store.updateEffects(effects);
    } else {
        ArrowAnnotation arrow;
        arrow.endPoint = {500, 500};
        store.updateArrows({arrow});
    }
    editor.repaint();

    std::vector<double> seconds;
    bool undoNext = true;
    for (auto _ : state) {
        const double start = now(oneThread);
        if (undoNext)
            store.undo();
        else
            store.redo();
        if (shownChange)
            editor.repaint();
        const double s = now(oneThread) - start;
        state.SetIterationTime(s);
        seconds.push_back(s);
        undoNext = !undoNext;
    }
    reportEvents(state, seconds);
}

BENCHMARK(BM_MoveEffect)
    ->ArgNames({"ratio", "w", "h", "one_thread"})
    ->Args({1, 600, 300, 0})
    ->Args({1, 1920, 1080, 0})
    ->Args({1, 1920, 1080, 1})
    ->Args({2, 600, 300, 0})
    ->Args({2, 1920, 1080, 0})
    ->Args({2, 1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(BM_Undo)
    ->ArgNames({"ratio", "shown", "one_thread"})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({2, 1, 0})
    ->Args({2, 1, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // The store's debug lines (one per undo) are not what is measured.
    qputenv("QT_LOGGING_RULES", "framelark.*.debug=false");
    return framelark::bench::runPictureBenchmarks(argc, argv);
}
