// The region and text captures on the real screen, over a window of another
// program that paints itself again only when its program gets to it.

#include "OverlayTestSupport.h"

#include "capture/CaptureManager.h"
#include "capture/DesktopCapture.h"
#include "capture/PermissionService.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/RegionSelectorPanel.h"
#include "capture/ScreenCaptureService.h"
#include "capture/TextCaptureServices.h"
#include "capture/WindowCaptureService.h"
#include "capture/WindowPickerCoordinator.h"
#include "platform/X11Platform.h"
#include "support/SelfDrawingWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// The program's capture services and overlays, on the X11 desktop.
std::shared_ptr<DesktopCapture> desktopCapture(X11Platform &platform)
{
    auto overlays = std::make_unique<OverlaySession>();
    OverlaySession &slot = *overlays;
    return std::make_shared<DesktopCapture>(DesktopCapture {
        .displayCapture = platform.displayCapture(),
        .screens = platform.screens(),
        .notifications = platform.notifications(),
        .ownWindows = platform.ownWindows(),
        .screenService
        = std::make_unique<ScreenCaptureService>(platform.displayCapture(), platform.screens(), platform.ownWindows()),
        .windowService = std::make_unique<WindowCaptureService>(platform.windows()),
        .overlays = std::move(overlays),
        .regionSelector = std::make_unique<RegionSelectorCoordinator>(platform.screens(), platform.displayCapture(),
            platform.ownWindows(), slot, platform.overlaySurfaces(), platform.keyEventPointers()),
        .windowPicker = std::make_unique<WindowPickerCoordinator>(platform.screens(), platform.displayCapture(),
            platform.windows(), platform.ownWindows(), slot, platform.overlaySurfaces()),
    });
}

// Takes each picture handed to recognition and reads nothing from it.
class PictureTaker : public TextCaptureServices
{
public:
    QCoro::Task<QString> recognizeText(QImage picture) override
    {
        pictures << picture;
        co_return QString();
    }
    Settings settings() const override { return {false, false, false}; }
    bool copyToClipboard(const QString &) override { return true; }
    void showResult(const QString &) override { }
    void showTextCopiedNotification(const QString &, qsizetype) override { }
    void showNoTextFoundNotification() override { }
    void showErrorNotification(const QString &) override { }

    QList<QImage> pictures;
};

bool overlayHoldsTheInput(XTestInput &input)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<RegionSelectorPanel *>(widget) && widget->isVisible())
            return !input.canGrabPointer();
    return false;
}

// Pixels of the picture that are not `colour`.
int pixelsOtherThan(const QImage &picture, const QColor &colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += (rgb.pixel(x, y) & 0xffffff) != (colour.rgb() & 0xffffff);
    return count;
}

class FramedRegionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setTextCapture(&text);
        manager.setOnCaptureComplete([this](const CaptureResult &result) { completed << result.image; });
        input.moveTo(50, 50);
    }

    // Drags out `selection` once the overlay is up, and lets the window
    // paint itself again only after the capture is over.
    void frame(const QRect &selection, const std::function<bool()> &captured)
    {
        ASSERT_TRUE(waitUntil([this] { return overlayHoldsTheInput(input); })) << "no selection overlay";
        input.drag(selection.topLeft(), selection.bottomRight() + QPoint(1, 1));
        ASSERT_TRUE(waitUntil(captured, 10000)) << "no capture";
        page.drawExposed();
    }

    // Ink on a canvas whose white the server fills in at once.
    SelfDrawingWindow page {QRect(100, 100, 600, 500), QColor(20, 20, 20), SelfDrawingWindow::Stacking::belowOthers,
        QColor(Qt::white)};
    X11Platform platform;
    SettingsWriter settings {QSettings().fileName(), QSettings().format()};
    PermissionService permission {platform.screenAccess(), settings};
    RunningWork running;
    CaptureManager manager {CaptureManager::desktopDependencies(desktopCapture(platform), permission, running)};
    PictureTaker text;
    QList<QImage> completed;
    XTestInput input;
};

} // namespace

// Each of many captures of one region, in one process, holds the window as
// the user framed it, though the window has not painted again by the time
// the overlay is gone.
TEST_F(FramedRegionTest, everyCaptureOfARegionHoldsWhatTheUserFramed)
{
    const QRect selection(150, 150, 400, 300);
    for (int i = 0; i < 4; ++i) {
        QCoro::Task<void> capturing = manager.captureRegion();
        frame(selection, [&] { return completed.size() == i + 1; });
        ASSERT_EQ(completed.size(), i + 1);
        EXPECT_EQ(completed.last().size(), selection.size());
        EXPECT_EQ(pixelsOtherThan(completed.last(), page.colour()), 0) << "region capture " << i + 1;
    }
    for (int i = 0; i < 4; ++i) {
        QCoro::Task<void> capturing = manager.captureOCR();
        frame(selection, [&] { return text.pictures.size() == i + 1; });
        ASSERT_EQ(text.pictures.size(), i + 1);
        EXPECT_EQ(pixelsOtherThan(text.pictures.last(), page.colour()), 0) << "text capture " << i + 1;
    }
}

// The result panel of the last text capture, still open over the next
// region, is not read with the page: a text capture leaves the program's
// own windows out, as a region capture does, and shows them again after.
TEST_F(FramedRegionTest, aTextCaptureLeavesTheProgramsOwnWindowsOut)
{
    const QColor white(Qt::white);
    SelfDrawingWindow blank {QRect(100, 100, 600, 500), white, SelfDrawingWindow::Stacking::aboveOthers, white};
    QLabel panel(QStringLiteral("OCR Result\nInvoice 2024-117 is due on Friday"));
    panel.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    panel.setStyleSheet(QStringLiteral("background: #303030; color: #f0f0f0; font-size: 16px"));
    panel.setGeometry(250, 200, 300, 120);
    panel.show();
    ASSERT_TRUE(waitUntil([] { return screenPixel(QPoint(260, 210)) == QColor(0x30, 0x30, 0x30); }))
        << "the panel never showed";

    const QRect selection(150, 150, 400, 300);
    QCoro::Task<void> capturing = manager.captureOCR();
    frame(selection, [&] { return text.pictures.size() == 1; });
    ASSERT_EQ(text.pictures.size(), 1);
    EXPECT_EQ(text.pictures.first().size(), selection.size());
    EXPECT_EQ(pixelsOtherThan(text.pictures.first(), white), 0) << "the panel was read with the page";
    EXPECT_TRUE(waitUntil([&] {
        return panel.isVisible() && screenPixel(QPoint(260, 210)) == QColor(0x30, 0x30, 0x30);
    })) << "the panel did not come back";
}
