#include "app/FramelarkApp.h"
#include "capture/CaptureManager.h"
#include "app/OnboardingService.h"
#include "app/ServiceContainer.h"
#include "history/HistoryStorageService.h"
#include "fakes/FakePlatform.h"
#include "platform/NullPlatform.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "settings/ExportSettings.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

using namespace framelark;

namespace {

// A picture no real screen shows: bands of colour with a mark in a corner.
QImage desktopPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb band = qRgb((y / 40) * 23 % 256, 90, 200 - (y / 40) * 7 % 200);
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), size.width(), band);
    }
    picture.setPixel(size.width() - 1, size.height() - 1, qRgb(255, 0, 255));
    return picture;
}

} // namespace

// The platform the program is given is the one every part of it uses: a
// whole-screen capture asked for at start grabs that desktop's picture,
// copies the capture to its clipboard and records it in the history, and
// the word that this desktop has no tray goes to its notifications.
TEST(FakePlatformFlow, aWholeScreenCaptureRunsOnThePlatformItIsGiven)
{
    FakePlatform desktop;
    const QRect screen(0, 0, 1920, 1080);
    desktop.fakeScreens.list = {{1, QStringLiteral("FAKE-1"), screen, screen, 1, true}};
    desktop.access.access = true;
    const QImage picture = desktopPicture(screen.size());
    desktop.pictures.insert(1, picture);

    FramelarkApp app(desktop);
    app.services().exportSettings().setAutoCopyToClipboard(true);
    HistoryStorageService &history = app.services().historyStore();
    const qsizetype recorded = history.items().size();
    app.services().onboarding().setHasShownOnboarding(true);
    // Started as a launcher's "capture the whole screen" starts it.
    app.start(MenuBarItem::Command::captureFullscreen);

    ASSERT_TRUE(test::waitUntil([&] { return desktop.fakeClipboard.changes > 0; }, 20000));
    EXPECT_GE(desktop.capture.grabs, 1);
    // The cards were watched leaving the screen on the same desktop, and the
    // new one was kept out of its taskbar there.
    EXPECT_GE(desktop.fakeOwnWindows.departures, 1);
    EXPECT_TRUE(test::waitUntil([&] { return !desktop.fakeWindowHints.keptOutOfTaskbar.isEmpty(); }, 20000));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(desktop.fakeClipboard.png, "PNG"));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_TRUE(test::waitUntil([&] { return history.items().size() == recorded + 1; }, 20000));
    // Without a tray, once a tray has had a moment to come up.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const auto &posted = desktop.fakeNotifications.posted;
            return std::any_of(posted.begin(), posted.end(),
                [](const auto &notice) { return notice.summary == QStringLiteral("Framelark is running"); });
        },
        20000));
}

// On the platform of last resort, which refuses every request, the program
// runs and each capture fails, the second as the first: none leaves a card
// or a history entry behind, and the capture keys are free again after each.
TEST(FakePlatformFlow, onTheNullPlatformEachCaptureFailsAndTheProgramGoesOn)
{
    NullPlatform desktop;
    FramelarkApp app(desktop);
    HistoryStorageService &history = app.services().historyStore();
    const qsizetype recorded = history.items().size();
    app.services().onboarding().setHasShownOnboarding(true);
    CaptureManager &captures = app.services().captureManager();
    QSignalSpy capturing(&captures, &CaptureManager::isCapturingChanged);
    const auto ended = [&](qsizetype changes) {
        return test::waitUntil([&] { return capturing.size() >= changes && !captures.isCapturing(); }, 20000);
    };

    app.start(MenuBarItem::Command::captureFullscreen);
    ASSERT_TRUE(ended(2));
    app.handleRequest(MenuBarItem::Command::captureFullscreen);
    ASSERT_TRUE(ended(4));

    EXPECT_TRUE(app.services().thumbnails().viewModels().isEmpty());
    EXPECT_EQ(history.items().size(), recorded);
}
