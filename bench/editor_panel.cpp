// The editor's side panel opened on a 5120x2880 capture: from making the
// panel to its first painted frame ("first_frame"), with a capture the
// blurred-preview cache has not seen, so the previews are still being made
// on their worker; and the worker's own time for the three previews of such
// a capture ("previews"). Wall time per panel.
#include "BenchMain.h"
#include "ScreenshotLike.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurPreviewCache.h"
#include "editor/panel/EditorSidePanelView.h"
#include "fakes/FakeDesktopPictures.h"
#include "fakes/FakeScreens.h"
#include "platform/SystemWallpaperDiscovery.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace framelark;

namespace {

QImage capture()
{
    static const QImage image = bench::screenshotLike(5120, 2880);
    // A copy of its own, so every panel meets a capture it has not blurred.
    QImage fresh = image.copy();
    return fresh;
}

void firstFrame(benchmark::State &state)
{
    QTemporaryDir folder;
    FakeDesktopPictures pictures;
    FakeScreens screens;
    SystemWallpaperDiscovery discovery(pictures, screens);
    WallpapersSectionView::Options options;
    options.folder = QDir(folder.path()).filePath(QStringLiteral("CustomWallpapers"));
    options.printLine = [](const QString &) {};
    BlurPreviewCache blurPreviews;
    for (auto _ : state) {
        state.PauseTiming();
        EditorStateManager store(EditorState::fromImage(capture(), {}));
        state.ResumeTiming();
        EditorSidePanelView panel(store, discovery, blurPreviews, options);
        panel.resize(EditorSidePanelView::idealWidth, 900);
        panel.show();
        const QPixmap frame = panel.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        panel.hide();
        blurPreviews.waitForWorker();
        state.ResumeTiming();
    }
}

void previews(benchmark::State &state)
{
    const QImage image = capture();
    for (auto _ : state) {
        const auto made = BlurPreviewCache::makePreviews(image, QSize(120, 80));
        benchmark::DoNotOptimize(made[0].constBits());
    }
}

} // namespace

BENCHMARK(firstFrame)->Name("first_frame")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(previews)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
