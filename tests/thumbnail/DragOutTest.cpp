/*
 * Drives real pointer drags from a thumbnail card onto another top-level window and checks what
 * arrives there and what happens to the card. The drags run through xdotool in its own process, so
 * each test starts it and waits on visible results with a time bound; at the end it waits for
 * xdotool to finish. DropTarget records the dropped URLs and reads the first one as an image. The
 * fixture sets up one 1920x1080 screen and a coordinator. Each test presents a capture, waits for
 * its panel to be exposed, then drags from the panel's centre.
 */
#include "ThumbnailFixture.h"

#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "support/WindowWaits.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace framelark::test {
namespace {

// Another program's window that takes dropped files and reads them at once.
class DropTarget : public QWidget
{
public:
    // Its geometry puts the drop point that dragToTarget aims at, the window's centre, at (850,
    // 400).
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
        setGeometry(700, 300, 300, 200);
    }

    QList<QUrl> urls;
    QImage received;

protected:
    // Only drags that carry URLs are accepted here; any other drag never reaches dropEvent, so
    // urls stays empty.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    // The file is read during the drop itself, so received is null unless the file already exists
    // on disk when the drop arrives.
    void dropEvent(QDropEvent *event) override
    {
        urls = event->mimeData()->urls();
        if (!urls.isEmpty())
            received = QImageReader(urls.first().toLocalFile()).read();
        event->acceptProposedAction();
    }
};

class DragOutTest : public ThumbnailFixture
{
protected:
    DragOutTest()
    {
        screens.list = {{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}};
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(services());
    }

    // Presses on the card, moves right onto the target and lets go, as a
    // person with a mouse does.
    void dragToTarget(QPoint from) { drag(from, target.geometry().center()); }
    // Builds one xdotool command: move to from, press button 1, take ten steps 0.05 s apart, pause
    // 0.3 s, then release. For example, from (120, 900) to (850, 400), step 5 lands at (120 + 365,
    // 900 - 250) = (485, 650).
    void drag(QPoint from, QPoint to)
    {
        QStringList args = {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
        for (int step = 1; step <= 10; ++step) {
            const QPoint p = from + (to - from) * step / 10;
            args << "sleep"
                 << "0.05"
                 << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        }
        args << "sleep"
             << "0.3"
             << "mouseup"
             << "1";
        // start returns at once, so callers wait on the target or on the process state instead of
        // on this call.
        xdotool.start(QStringLiteral("xdotool"), args);
    }

    DropTarget target;
    QProcess xdotool;
    std::unique_ptr<FloatingThumbnailCoordinator> coordinator;
};

// With history off and JPEG chosen, the capture has no file yet, so the drop has to produce a new
// .jpg holding the red picture.
TEST_F(DragOutTest, anUnsavedCaptureArrivesAsARealFileAndTheThumbnailCloses)
{
    history.enabled = false;
    settings.jpeg = true;
    target.show();
    ASSERT_TRUE(windowExposed(&target));
    runTask(coordinator->present(capture(Qt::red)));
    auto vm = coordinator->viewModels().first();
    FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
    ASSERT_TRUE(windowExposed(panel));

    dragToTarget(panel->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return !target.urls.isEmpty(); }, 10000));
    ASSERT_TRUE(target.urls.first().isLocalFile());
    const QString file = target.urls.first().toLocalFile();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg")));
    ASSERT_FALSE(target.received.isNull());
    const QColor c = target.received.pixelColor(10, 10);
    EXPECT_GT(c.red(), 240);
    EXPECT_LT(c.green(), 20);
    // A completed drop ends the thumbnail.
    EXPECT_TRUE(waitUntil([&] { return coordinator->viewModels().isEmpty(); }));
    // Waits for the script's release to finish before the test ends.
    xdotool.waitForFinished(5000);
}

TEST_F(DragOutTest, aRecordedCaptureHandsOutItsFile)
{
    target.show();
    ASSERT_TRUE(windowExposed(&target));
    runTask(coordinator->present(capture(Qt::blue)));
    auto vm = coordinator->viewModels().first();
    // A capture recorded in the history already has a file, and the drop must hand out exactly
    // that URL.
    const QString recorded = vm->fileURL()->toLocalFile();
    FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
    ASSERT_TRUE(windowExposed(panel));

    dragToTarget(panel->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return !target.urls.isEmpty(); }, 10000));
    EXPECT_EQ(target.urls, QList<QUrl> {QUrl::fromLocalFile(recorded)});
    xdotool.waitForFinished(5000);
}

TEST_F(DragOutTest, aRefusedDropKeepsTheThumbnail)
{
    runTask(coordinator->present(capture(Qt::green)));
    auto vm = coordinator->viewModels().first();
    FloatingThumbnailPanel *panel = coordinator->panelService(vm->id())->panel();
    ASSERT_TRUE(windowExposed(panel));
    const QRect before = panel->geometry();

    // (1500, 700) lies outside the target and the card, so nothing accepts the drop.
    drag(before.center(), {1500, 700});
    ASSERT_TRUE(waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    // Gives the refused drag time to settle before checking that the card and its place are
    // unchanged.
    QTest::qWait(200);
    EXPECT_EQ(coordinator->viewModels(), QList {vm});
    EXPECT_EQ(panel->geometry(), before);
}

} // namespace
} // namespace framelark::test
