#include "ThumbnailFixture.h"

#include "platform/X11Compositor.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "support/WindowWaits.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <functional>

namespace framelark::test {
namespace {

// With a compositing manager on the display the panels are translucent: the
// desktop shows through outside the card's rounded corners, and they fade.
class CompositedPanelTest : public ThumbnailFixture
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            GTEST_SKIP() << "xcompmgr is not installed";
        startCompositor({});
        screens.list = {{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}};
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
    }
    void TearDown() override
    {
        coordinator.reset();
        stopCompositor();
    }

    void startCompositor(const QStringList &arguments)
    {
        compositor.start(QStringLiteral("xcompmgr"), arguments);
        ASSERT_TRUE(waitUntil([] { return X11Compositor().isActive(); }));
    }
    void stopCompositor()
    {
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(3000);
        }
        waitUntil([] { return !X11Compositor().isActive(); });
    }

    QProcess compositor;
    std::unique_ptr<FloatingThumbnailCoordinator> coordinator;
};

TEST_F(CompositedPanelTest, roundedCornersShowTheDesktopAndPanelsFadeIn)
{
    coordinator->setAnimated(true);
    // The card is on the screen before its history record is written; the
    // fade starts with it, so look before the event loop runs it on.
    coordinator->show(capture(Qt::red));
    auto vm = coordinator->viewModels().first();
    FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_LT(panel->windowOpacity(), 0.5);
    ASSERT_TRUE(waitUntil([&] { return panel->windowOpacity() == 1.0 && panel->pos().x() == 20; }, 3000));

    // The compositor draws the last frame of the fade in its own time.
    const QRect frame = panel->geometry();
    QImage shot;
    const auto drawn = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor desktop = shot.pixelColor(frame.left() - 5, frame.top() - 5);
        return shot.pixelColor(frame.topLeft()) == desktop && shot.pixelColor(frame.center()) == QColor(Qt::red);
    };
    const bool shown = waitUntil(drawn);
    const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
    shot.copy(frame.adjusted(-10, -10, 10, 10)).save(QDir(dir).filePath(QStringLiteral("composited.png")));
    EXPECT_TRUE(shown) << "corner " << shot.pixelColor(frame.topLeft()).name().toStdString() << ", desktop "
                       << shot.pixelColor(frame.left() - 5, frame.top() - 5).name().toStdString() << ", centre "
                       << shot.pixelColor(frame.center()).name().toStdString();
}

// What the compositor reads: the opacity property on the panel's window,
// 0xFFFFFFFF (or none at all) for opaque.
quint32 opacityOnTheServer(QWidget *panel)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const QByteArray name = "_NET_WM_WINDOW_OPACITY";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(panel->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::free(atom);
    quint32 value = 0xFFFFFFFF;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// A card whose slide-in is cut short by another move of the stack still
// ends fully opaque, on the screen and for the compositor.
TEST_F(CompositedPanelTest, aCardWhoseArrivalIsInterruptedEndsOpaque)
{
    struct Case {
        const char *name;
        // Called right after the newest card started sliding in.
        std::function<void()> interrupt;
    };
    const QList<Case> cases = {
        {"a neighbour is dismissed", [this] { coordinator->dismiss(coordinator->viewModels()[1]->id()); }},
        {"the stack follows the pointer to another screen",
            [this] {
                screens.cursor = {1500, 500};
                coordinator->followMouseScreen();
            }},
        // The fifth card makes the oldest save and leave while it arrives.
        {"the oldest is evicted", [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screens.list
            = {{1, {0, 0, 960, 1080}, {0, 0, 960, 1080}, true}, {2, {960, 0, 960, 1080}, {960, 0, 960, 1080}, false}};
        screens.cursor = {100, 100};
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
        const int before = QString(c.name).contains(QLatin1String("evicted")) ? 4 : 2;
        for (int i = 0; i < before; ++i)
            runTask(coordinator->present(capture(Qt::blue)));
        coordinator->setAnimated(true);

        coordinator->show(capture(Qt::red));
        FloatingThumbnailPanel *newest = coordinator->panelService(coordinator->viewModels().first()->id())->panel();
        ASSERT_LT(newest->windowOpacity(), 1.0);
        c.interrupt();

        const auto settled = [&] {
            for (const auto &vm : coordinator->viewModels()) {
                FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
                if (panel->windowOpacity() != 1.0 || opacityOnTheServer(panel) != 0xFFFFFFFF)
                    return false;
            }
            return coordinator->viewModels().size() <= 4;
        };
        EXPECT_TRUE(waitUntil(settled, 10000)) << "newest card at opacity " << newest->windowOpacity();
        coordinator.reset();
    }
}

// Under a compositor that draws shadows, cards that leave take their
// shadows with them: the desktop where the stack was is as it was before.
TEST_F(CompositedPanelTest, cardsLeaveNoShadowBehind)
{
    stopCompositor();
    startCompositor({QStringLiteral("-c")});
    // The stack's corner of the screen, shadows included, on a plain desktop.
    const QRect stack(0, 300, 500, 780);
    const auto clean = [&] {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, stack.x(), stack.y(), stack.width(), stack.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const QRgb desktop = shot.pixel(shot.width() - 1, 0);
        for (int y = 0; y < shot.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            if (std::any_of(line, line + shot.width(), [&](QRgb pixel) { return pixel != desktop; }))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(clean));

    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "dismissed one by one" : "dismissed together");
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
        for (const QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow})
            runTask(coordinator->present(capture(colour)));
        const auto shown = [&] {
            for (const auto &vm : coordinator->viewModels()) {
                FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
                if (!QTest::qWaitForWindowExposed(panel, 0) || !stack.contains(panel->geometry()))
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(waitUntil(shown));
        ASSERT_TRUE(waitUntil([&] { return !clean(); }));

        if (oneByOne) {
            while (!coordinator->viewModels().isEmpty())
                coordinator->dismiss(coordinator->viewModels().last()->id());
        } else {
            // Each one that leaves moves the others before they leave too.
            for (const auto &vm : coordinator->viewModels())
                vm->dismiss();
        }
        EXPECT_TRUE(waitUntil(clean));
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next round starts on a clean desktop either way.
        QWidget wipe;
        wipe.setGeometry(stack);
        wipe.show();
        (void)windowExposed(&wipe);
        wipe.hide();
        waitUntil(clean);
    }
}

} // namespace
} // namespace framelark::test
