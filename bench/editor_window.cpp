// The editor window on a 5120x2880 screenshot, on the display the program is
// given (offscreen unless QT_QPA_PLATFORM says otherwise):
// - opening: from the open request to the canvas's first painted frame;
// - dragging an arrow, and a pixelated region, across the screenshot at zoom
//   1: one step is the store's update of the annotation list and the
//   canvas's repaint of the region that changed, to the painted frame;
// - pointer drags at zoom 1: drawing a new arrow, drawing a new blurred
//   region and moving an existing one: one step is a mouse-move event
//   delivered to the canvas, through the view model and the tools, to the
//   painted frame.
// Figures are wall time; "median_ms" and "p95_ms" come from the individual
// events.
#include "BenchMain.h"
#include "ScreenshotLike.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurPreviewCache.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/window/CanvasView.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "editor/window/ZoomableCanvasContainer.h"
#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeEventSounds.h"
#include "fakes/FakeScreens.h"
#include "platform/SystemWallpaperDiscovery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

using namespace framelark;

namespace {

const QImage &screenshot()
{
    static const QImage image = bench::screenshotLike(5120, 2880);
    return image;
}

// A desktop that shows no picture of its own.
SystemWallpaperDiscovery &wallpapers()
{
    static FakeDesktopPictures pictures;
    static FakeScreens screens;
    static SystemWallpaperDiscovery discovery(pictures, screens);
    return discovery;
}

// Kept from one editor to the next, as the program keeps them.
BlurPreviewCache &blurPreviews()
{
    static BlurPreviewCache previews;
    return previews;
}

PluginRegistry &plugins()
{
    static PluginRegistry registry;
    return registry;
}

EditorWindowCoordinator::Services services(FakeEventSounds &sounds)
{
    return {.documentDefaults = [] { return DocumentDefaults {}; },
        .availableArea = [] { return QRect(0, 0, 2560, 1440); },
        .sounds = &sounds,
        .wallpapers = &wallpapers(),
        .blurPreviews = &blurPreviews(),
        .plugins = &plugins()};
}

void report(benchmark::State &state, std::vector<double> &times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
}

// Effects the preview could not draw (it blacks their areas out instead),
// counted so that a figure never comes from a frame that skipped the work.
int failedEffects = 0;
QtMessageHandler previousHandler = nullptr;

void countFailedEffects(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg && message.contains(QLatin1String("effects failed")))
        ++failedEffects;
    previousHandler(type, context, message);
}

void waitForPaint(CanvasView &canvas, int &paints, int wanted)
{
    while (paints < wanted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    Q_UNUSED(canvas);
}

// The picture is made ready away from the main thread; the window follows.
void waitForView(const EditorWindowCoordinator &editor)
{
    while (!editor.view())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    FakeEventSounds sounds;
    std::vector<double> times;
    screenshot(); // made once, outside the timing
    for (auto _ : state) {
        EditorWindowCoordinator editor(services(sounds));
        QElapsedTimer timer;
        timer.start();
        editor.openEditor(screenshot(), [](const QImage &) {}, [] {});
        waitForView(editor);
        CanvasView &canvas = editor.view()->canvasContainer().canvas();
        int paints = 0;
        QObject::connect(&canvas, &CanvasView::painted, [&paints](double) { ++paints; });
        waitForPaint(canvas, paints, 1);
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        delete editor.panel();
        state.ResumeTiming();
    }
    report(state, times);
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// An editor open on the screenshot, its first frame painted, counting the
// canvas's frames.
struct OpenEditor {
    FakeEventSounds sounds;
    EditorWindowCoordinator editor {services(sounds)};
    int paints = 0;
    double paintMs = 0; // of the last frame

    OpenEditor()
    {
        editor.openEditor(screenshot(), [](const QImage &) {}, [] {});
        waitForView(editor);
        QObject::connect(&canvas(), &CanvasView::painted, [this](double ms) {
            ++paints;
            paintMs = ms;
        });
        waitForPaint(canvas(), paints, 1);
    }
    ~OpenEditor() { delete editor.panel(); }
    CanvasView &canvas() const { return editor.view()->canvasContainer().canvas(); }
};

// Drags one annotation in steps across the screenshot.
template<typename Step> void drag(benchmark::State &state, Step step)
{
    OpenEditor open;
    CanvasView &canvas = open.canvas();
    int &paints = open.paints;
    EditorStateManager &store = *open.editor.store();
    const auto gesture = store.beginInteractiveDrag();
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int before = paints;
        step(store, i++ % 200);
        waitForPaint(canvas, paints, before + 1);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    store.endInteractiveDrag(gesture);
    report(state, times);
    state.counters["paint_ms"] = open.paintMs;
}

void BM_DragArrow(benchmark::State &state)
{
    drag(state, [](EditorStateManager &store, int i) {
        ArrowAnnotation arrow;
        arrow.id = QUuid(QStringLiteral("{6c0f3f5c-3c55-4e8a-9a55-2d1b1b0e0001}"));
        arrow.startPoint = {400, 2400};
        arrow.endPoint = {600.0 + i * 20, 400.0 + i * 10};
        store.updateArrows({arrow});
    });
}
BENCHMARK(BM_DragArrow)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_DragPixelation(benchmark::State &state)
{
    drag(state, [](EditorStateManager &store, int i) {
        EffectAnnotation effect;
        effect.id = QUuid(QStringLiteral("{6c0f3f5c-3c55-4e8a-9a55-2d1b1b0e0002}"));
        effect.rect = {200.0 + i * 20, 300.0 + i * 10, 600, 300};
        effect.style.mode = ObfuscateMode::pixelate;
        effect.style.intensity = 20;
        store.updateEffects({effect});
    });
}
BENCHMARK(BM_DragPixelation)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// Presses at `from` (image points) on the canvas, then times each move of
// the pressed pointer to the frame that shows it.
void pointerDrag(benchmark::State &state, ToolType tool, const std::optional<EffectAnnotation> &existing, Point from)
{
    failedEffects = 0;
    OpenEditor open;
    CanvasView &canvas = open.canvas();
    int &paints = open.paints;
    EditorViewModel &viewModel = open.editor.view()->viewModel();
    viewModel.styleManager().setActiveToolType(tool);
    viewModel.dispatch(EditorActions::SelectTool {tool});
    if (existing) {
        open.editor.store()->updateEffects({*existing});
        waitForPaint(canvas, paints, paints + 1);
    }
    const auto send = [&](QEvent::Type type, Point at, Qt::MouseButton button) {
        const QPointF local = canvas.viewPointAt(at.toQPointF());
        QMouseEvent event(type, local, canvas.mapToGlobal(local), button, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    std::vector<double> times;
    int i = 1;
    for (auto _ : state) {
        const int step = i++ % 150 + 1;
        QElapsedTimer timer;
        timer.start();
        const int before = paints;
        send(QEvent::MouseMove, {from.x + step * 20, from.y + step * 10}, Qt::NoButton);
        waitForPaint(canvas, paints, before + 1);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    send(QEvent::MouseButtonRelease, {from.x + 20, from.y + 10}, Qt::LeftButton);
    if (failedEffects > 0) {
        state.SkipWithError("the preview drew no effect");
        return;
    }
    report(state, times);
    state.counters["paint_ms"] = open.paintMs;
}

void BM_PointerDrawBlur(benchmark::State &state)
{
    pointerDrag(state, ToolType::obfuscate, std::nullopt, {300, 300});
}
BENCHMARK(BM_PointerDrawBlur)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_PointerDrawArrow(benchmark::State &state)
{
    pointerDrag(state, ToolType::arrow, std::nullopt, {300, 300});
}
BENCHMARK(BM_PointerDrawArrow)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_PointerMoveBlur(benchmark::State &state)
{
    EffectAnnotation region;
    region.rect = {300, 300, 900, 500};
    region.style.mode = ObfuscateMode::blurSmooth;
    region.style.intensity = defaultIntensity(ObfuscateMode::blurSmooth);
    pointerDrag(state, ToolType::obfuscate, region, {750, 550});
}
BENCHMARK(BM_PointerMoveBlur)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(countFailedEffects);
    return bench::runBenchmarks(argc, argv);
}
