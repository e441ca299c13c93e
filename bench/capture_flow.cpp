// How fast a region capture answers, its waits included (for the cards and
// the overlay to leave the screen, which last as long as the screen shows
// them): from the hot key to the selection overlay on screen, and from the
// release of the drag to the thumbnail on screen. The busy picture under the
// overlay is another program's window. Needs an X server with XTest; the
// figures that count come from a 3840x2160 screen:
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_capture_flow
#include "XTestDesktop.h"

#include "app/GlobalHotkeyService.h"
#include "app/ServiceContainer.h"
#include "capture/CaptureManager.h"
#include "platform/DBusNotifications.h"
#include "platform/X11GlobalHotKeys.h"
#include "platform/X11Platform.h"
#include "settings/CaptureShortcuts.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <benchmark/benchmark.h>


#include <cstdlib>

using namespace framelark;

namespace {

using bench::settle;
using bench::spinUntil;

// Run with this argument, the program only shows the backdrop.
constexpr const char *backdropArgument = "--backdrop";

// A busy picture filling most of the screen.
class BackdropWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(1, QColor(230, 140, 60));
        painter.fillRect(QRect(QPoint(0, 0), size()), gradient);
    }
};

// Input, pixels and window queries on a connection of the bench's own.
class Desktop : public bench::XTestDesktop
{
public:
    // Mapped children of the root with their sizes.
    QList<QPair<quint32, QSize>> mapped()
    {
        QList<QPair<quint32, QSize>> result;
        auto *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            auto *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                result.append({children[i], QSize(geometry->width, geometry->height)});
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
        return result;
    }
};

void BM_RegionCaptureResponse(benchmark::State &state)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Desktop desktop;
    // The backdrop belongs to another program, as it would on a desktop: in
    // this process its repaints would take turns with the capture on the
    // main thread, and the capture would hide it as one of its own windows.
    QProcess backdrop;
    backdrop.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(backdropArgument)});
    if (!spinUntil([&] {
            for (const auto &[id, size] : desktop.mapped())
                if (size.width() == screen.width() && size.height() == screen.height() - 200)
                    return true;
            return false;
        })) {
        state.SkipWithError("no backdrop");
        return;
    }
    settle(300);

    X11Platform platform;
    ServiceContainer services(platform);
    FloatingThumbnailCoordinator &thumbnails = services.thumbnails();
    CaptureManager &manager = services.captureManager();
    manager.setThumbnails({[&thumbnails] { return thumbnails.hideAllTemporarily(); },
        [&thumbnails] { thumbnails.restoreHidden(); }});
    manager.setOnCaptureComplete([&thumbnails](const CaptureResult &result) { thumbnails.show(result); });
    X11GlobalHotKeys keys;
    DBusNotifications notifications;
    GlobalHotkeyService hotKeys(keys, manager, {[] { return true; }, [] {}}, services.captureShortcuts(),
        notifications, services.detachedFlows());
    hotKeys.registerHotKeys();

    const QPoint probe = screen.center();
    const QPoint from = screen.center() - QPoint(600, 400);
    const QPoint to = screen.center() + QPoint(600, 400);
    double overlayTotal = 0;
    double thumbnailTotal = 0;
    for (auto _ : state) {
        const QRgb undimmed = desktop.pixel(probe);
        QSet<quint32> before;
        for (const auto &[id, size] : desktop.mapped())
            before.insert(id);

        QElapsedTimer timer;
        timer.start();
        desktop.key(0xffe3, true);
        desktop.key(0xffeb, true);
        desktop.key('4', true);
        desktop.key('4', false);
        desktop.key(0xffeb, false);
        desktop.key(0xffe3, false);
        if (!spinUntil([&] { return desktop.pixel(probe) != undimmed; })) {
            state.SkipWithError("no overlay");
            break;
        }
        const double overlayMs = double(timer.nsecsElapsed()) / 1e6;

        desktop.pointer(from);
        settle(30);
        desktop.button(true);
        for (int i = 1; i <= 6; ++i) {
            desktop.pointer(from + (to - from) * i / 6);
            settle(15);
        }
        timer.restart();
        desktop.button(false);
        const bool shown = spinUntil([&] {
            for (const auto &[id, size] : desktop.mapped())
                if (!before.contains(id) && size.width() < screen.width() / 2 && size.height() < screen.height() / 2)
                    return true;
            return false;
        });
        const double thumbnailMs = double(timer.nsecsElapsed()) / 1e6;
        if (!shown) {
            state.SkipWithError("no thumbnail");
            break;
        }
        state.SetIterationTime((overlayMs + thumbnailMs) / 1000);
        overlayTotal += overlayMs;
        thumbnailTotal += thumbnailMs;

        state.PauseTiming();
        for (const auto &model : thumbnails.viewModels())
            thumbnails.dismiss(model->id());
        settle(400);
        state.ResumeTiming();
    }
    state.counters["hotkey_to_overlay_ms"] = overlayTotal / double(state.iterations());
    state.counters["release_to_thumbnail_ms"] = thumbnailTotal / double(state.iterations());
    backdrop.kill();
    backdrop.waitForFinished();
}
BENCHMARK(BM_RegionCaptureResponse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Framelark"));
    QApplication::setApplicationName(QStringLiteral("Framelark"));
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], backdropArgument) == 0) {
        BackdropWindow backdrop;
        backdrop.setFlags(Qt::Window | Qt::FramelessWindowHint);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -200));
        backdrop.show();
        return app.exec();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
