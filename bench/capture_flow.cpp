// How fast a region capture answers, without its deliberate pauses (the
// thumbnails' 0.15 s hide, left out, and the 0.5 s after the selection, timed
// and taken off): from the hot key to the selection overlay on screen, and
// from the release of the drag to the thumbnail on screen. The busy picture
// under the overlay is another program's window. Needs an X server with XTest; the figures that
// count come from a 3840x2160 screen:
//   tests/support/run-isolated --display --screen 3840x2160x24 -- build/bench/framelark_bench_capture_flow
#include "app/GlobalHotkeyService.h"
#include "capture/CaptureManager.h"
#include "platform/X11GlobalHotKeys.h"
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

#include <qcorotimer.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <functional>

using namespace framelark;

namespace {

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

// Input and window queries on a connection of the bench's own.
class Desktop
{
public:
    Desktop()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~Desktop()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    void key(quint32 keysym, bool down)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_test_fake_input(
            m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(codes);
        xcb_flush(m_connection);
    }
    void pointer(QPoint at)
    {
        xcb_test_fake_input(
            m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
        xcb_flush(m_connection);
    }
    void button(bool down)
    {
        xcb_test_fake_input(
            m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    QRgb pixel(QPoint at)
    {
        auto *reply = xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(at.x()), qint16(at.y()), 1, 1, ~0u),
            nullptr);
        QRgb value = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            value = *reinterpret_cast<const quint32 *>(xcb_get_image_data(reply)) & 0xffffff;
        std::free(reply);
        return value;
    }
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

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
};

bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void settle(int ms)
{
    spinUntil([] { return false; }, ms);
}

QCoro::Task<void> measuredSleep(std::chrono::milliseconds duration, qint64 *sleptNs)
{
    QElapsedTimer timer;
    timer.start();
    co_await QCoro::sleepFor(duration);
    *sleptNs += timer.nsecsElapsed();
}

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

    FloatingThumbnailCoordinator &thumbnails = FloatingThumbnailCoordinator::shared();
    thumbnails.hideSettleDelayMs = 0;
    CaptureManager::Dependencies dependencies = CaptureManager::desktopDependencies();
    // The pause after the selection runs as in the program, since the
    // desktop settles during it (the windows under the overlay repaint, the
    // overlay's memory goes back); its length is taken off the figure.
    qint64 sleptNs = 0;
    dependencies.sleep = [&sleptNs](std::chrono::milliseconds duration) { return measuredSleep(duration, &sleptNs); };
    CaptureManager manager(dependencies);
    manager.setThumbnails(
        {[&thumbnails] { return thumbnails.hideAllTemporarily(); }, [&thumbnails] { thumbnails.restoreHidden(); }});
    manager.setOnCaptureComplete([&thumbnails](const CaptureResult &result) { thumbnails.show(result); });
    X11GlobalHotKeys keys;
    GlobalHotkeyService hotKeys(keys, manager, {[] { return true; }, [] {}});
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
        sleptNs = 0;
        timer.restart();
        desktop.button(false);
        const bool shown = spinUntil([&] {
            for (const auto &[id, size] : desktop.mapped())
                if (!before.contains(id) && size.width() < screen.width() / 2 && size.height() < screen.height() / 2)
                    return true;
            return false;
        });
        const double thumbnailMs = double(timer.nsecsElapsed() - sleptNs) / 1e6;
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
