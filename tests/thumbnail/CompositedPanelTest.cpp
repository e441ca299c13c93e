#include "ThumbnailFixture.h"

#include "platform/Compositor.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailViewModel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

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
        compositor.start(QStringLiteral("xcompmgr"), {});
        ASSERT_TRUE(waitUntil([] { return compositorActive(); }));
        screens.list = {{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}};
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
    }
    void TearDown() override
    {
        coordinator.reset();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(3000);
        }
    }

    QProcess compositor;
    std::unique_ptr<FloatingThumbnailCoordinator> coordinator;
};

TEST_F(CompositedPanelTest, roundedCornersShowTheDesktopAndPanelsFadeIn)
{
    FloatingThumbnailPanelService::setAnimationsEnabled(true);
    runTask(coordinator->present(capture(Qt::red)));
    auto vm = coordinator->viewModels().first();
    FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_LT(panel->windowOpacity(), 0.5);
    ASSERT_TRUE(waitUntil([&] { return panel->windowOpacity() == 1.0 && panel->pos().x() == 20; }, 3000));
    QTest::qWait(200);

    const QRect frame = panel->geometry();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString dir = qEnvironmentVariable("FRAMELARK_SHOT_DIR", testTempDir());
    shot.copy(frame.adjusted(-10, -10, 10, 10)).save(QDir(dir).filePath(QStringLiteral("composited.png")));
    const QColor desktop = shot.pixelColor(frame.left() - 5, frame.top() - 5);
    EXPECT_EQ(shot.pixelColor(frame.topLeft()), desktop);
    EXPECT_EQ(shot.pixelColor(frame.center()), QColor(Qt::red));
}

} // namespace
} // namespace framelark::test
