// Captures by hot key, from the key to the saved picture and its history
// entry.

#include "FramelarkProgramFixture.h"

#include "app/TrayHost.h"

#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;
using namespace framelark::test;

// Drives the built program end to end: each test starts it through the fixture, presses a digit
// hot key with synthetic input, and works any overlay with pointer moves, clicks, drags, wheel
// steps or key taps. Progress is seen by taking windowIds() before a step and waiting for an
// overlay or thumbnail window absent from that set. Pictures are checked against screen pixels
// grabbed before the hot key, or against images built from the test window's own pictures, either
// through expectSavedAndRecorded or by loading the saved files. Every test ends by expecting
// terminate() to succeed, with the program's output attached to failures.
TEST_F(FramelarkProgramTest, regionHotKeyAndADragGiveExactlyThePixelsOfTheRegion)
{
    TrayHost tray;
    // The tray host must be running before startProgram so the program finds a tray, and the wait
    // confirms exactly one icon docked.
    ASSERT_TRUE(tray.isRunning());
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }));

    const QRect selection(200, 180, 220, 150);
    const QImage expected = grabScreen(selection);
    // Proves the screen at the selection shows the fixture window's own picture, translated into
    // window coordinates, so a later mismatch lies with the capture and not the screen.
    ASSERT_EQ(expected, window.picture().copy(selection.translated(-windowGeometry.topLeft())));
    // overlayAppeared and thumbnailAppeared look for windows not in this set.
    const QSet<quint32> before = windowIds();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    // The drag ends at (420, 330), one pixel past selection.bottomRight() at (419, 329), because
    // QRect's right and bottom are inclusive.
    input.drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    expectSavedAndRecorded(expected);
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

TEST_F(FramelarkProgramTest, fullscreenHotKeyWorksWithoutATrayAndSaysSoOnce)
{
    // No TrayHost here, so the program runs without a tray and must report that exactly once.
    startProgram();
    // Grabbed before the hot key, so no program window can be in the expected picture.
    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();

    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    expectSavedAndRecorded(expected);
    EXPECT_EQ(program.output().count(QStringLiteral("No system tray is available")), 1)
        << program.output().toStdString();
    // A capture that goes well says nothing: routine lines are debug lines,
    // which stay off unless asked for (as this test does for the shell's).
    QStringList said;
    // Lines under the framelark. prefix, other than framelark.app:, count as the program speaking;
    // a good capture must leave none.
    for (const QString &line : program.output().split(u'\n'))
        if (line.startsWith(QLatin1String("framelark.")) && !line.startsWith(QLatin1String("framelark.app:")))
            said << line;
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A card still on the screen at the next hot key is not in that picture,
// even where the window beneath it (another program's, drawn only when the
// server asks) needs a moment to draw itself again.
TEST_F(FramelarkProgramTest, aCardOnTheScreenAtTheHotKeyIsNotInTheNextPicture)
{
    const QRect corner(0, 560, 800, 520);
    PatternWindow beneath(corner, patternImage(corner.size(), 5));
    beneath.show();
    // The screen must show the pattern before the program starts, so the expected grab holds it.
    ASSERT_TRUE(waitUntil([&] { return grabScreen(corner) == beneath.picture(); }));
    startProgram();
    const QImage expected = grabScreen(QGuiApplication::primaryScreen()->geometry());
    const QSet<quint32> before = windowIds();

    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    // This set includes the first card, so the next wait needs a window beyond it while that card
    // is still up at the second hot key.
    const QSet<quint32> withOneCard = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(withOneCard); }, cardMs)) << program.output().toStdString();

    // Both pictures must equal the screen grabbed before any card existed.
    ASSERT_TRUE(waitUntil([] { return savedPictures().size() == 2; }, 10000)) << program.output().toStdString();
    for (const QString &name : savedPictures()) {
        QImage saved;
        ASSERT_TRUE(waitUntil([&] { return saved.load(saveFolder() + QLatin1Char('/') + name); }));
        // Brings the loaded file into the same format as the grabbed image before comparing.
        saved = saved.convertToFormat(QImage::Format_RGB32);
        if (saved != expected) {
            // A mismatched picture is kept in the temporary folder for inspection.
            saved.save(testTempDir() + QStringLiteral("/got-") + name);
            ADD_FAILURE() << name.toStdString() << " shows more than the screen (see " << testTempDir().toStdString()
                          << ")";
        }
    }
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

TEST_F(FramelarkProgramTest, windowHotKeyAndAClickGiveThatWindowAlone)
{
    TrayHost tray;
    startProgram();
    const QSet<quint32> before = windowIds();
    // The pointer rests on the fixture window before the hot key.
    input.moveTo(windowGeometry.center());

    pressHotKey('5');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no window picker";
    // A small move after the picker appears, then a sync, gives it motion over the window before
    // the click.
    input.moveTo(windowGeometry.center() + QPoint(5, 5));
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();

    // The expected picture is the window's own image, with nothing around it.
    expectSavedAndRecorded(window.picture());
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Ctrl+Super+7, a region dragged over a text view, the view scrolled with the
// wheel while the capture runs, and Done: the saved picture is the page from
// the region's top to where the scrolling ended, with the fixed status bar
// once at its bottom.
TEST_F(FramelarkProgramTest, scrollingHotKeyStitchesTheScrolledTextIntoOnePicture)
{
    // Hiding the fixture window leaves the text view alone under the region.
    window.hide();
    const QRect textGeometry(100, 100, 600, 400);
    ScrollingTextWindow text(textGeometry);
    text.show();
    // picture(0) is the view unscrolled; the region is dragged only once it shows.
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == text.picture(0); }));
    // These categories print the lines that the waits below depend on.
    program.enableDebugLines(QStringLiteral("framelark.stitching"));
    program.enableDebugLines(QStringLiteral("framelark.scrollcapture"));
    startProgram();
    const QSet<quint32> beforeCapture = windowIds();

    // The region leaves the status bar's lowest 10 rows out.
    const QRect selection(150, 150, 400, 340);
    pressHotKey('7');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(beforeCapture); })) << "no selection overlay";
    input.drag(selection.topLeft(), selection.topLeft() + QPoint(selection.width(), selection.height()));
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("Stitching started with initial frame")); }, 10000))
        << program.output().toStdString();
    std::optional<QRect> bar;
    // The 200 by 56 window that appears is taken as the capture bar; its place is used to click
    // Done.
    ASSERT_TRUE(waitUntil([&] {
        return (bar = newWindowOfSize(beforeCapture, {200, 56})).has_value();
    })) << program.output().toStdString();

    const int steps = 6;
    input.moveTo(selection.center());
    for (int i = 1; i <= steps; ++i) {
        // Button 5 is a wheel step down; each step waits for one more added frame so scrolling
        // never outruns the capture.
        input.buttonDown(5);
        input.buttonUp(5);
        ASSERT_TRUE(waitUntil([&] { return program.output().count(QStringLiteral("Frame added (down)")) >= i; }, 10000))
            << "step " << i << "\n"
            << program.output().toStdString();
    }
    ASSERT_EQ(text.scroll(), steps * ScrollingTextWindow::step);

    const QSet<quint32> beforeDone = windowIds();
    // Clicks 55 pixels in from the bar's left at half its height, which this test takes as Done.
    input.moveTo(bar->topLeft() + QPoint(55, bar->height() / 2));
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(beforeDone); }, 10000)) << program.output().toStdString();

    const QRect inWindow = selection.translated(-textGeometry.topLeft());
    // inWindow is (50, 50, 400, 340) with bottom 389, so contentRows is 350 minus footerHeight and
    // footerRows is footerHeight minus 10, the bar rows the region leaves out.
    const int contentRows = textGeometry.height() - ScrollingTextWindow::footerHeight - inWindow.top();
    const int footerRows = inWindow.bottom() + 1 - (textGeometry.height() - ScrollingTextWindow::footerHeight);
    // Height is the page from the region's top through the scrolled distance, plus the footer rows
    // once at the bottom.
    QImage expected(selection.width(), contentRows + text.scroll() + footerRows, QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), text.page(),
            QRect(inWindow.left(), inWindow.top(), selection.width(), contentRows + text.scroll()));
        painter.drawImage(QPoint(0, contentRows + text.scroll()), text.footer(),
            QRect(inWindow.left(), 0, selection.width(), footerRows));
    }
    expectSavedAndRecorded(expected);
    // Seven frames are the initial one plus six wheel steps.
    EXPECT_TRUE(program.output().contains(QStringLiteral("Scroll capture complete: 7 frames, ready for save")))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

TEST_F(FramelarkProgramTest, aClickAndReturnFailsWithTheCropErrorAndEscapeEndsQuietly)
{
    startProgram();
    const QSet<quint32> before = windowIds();
    // Only output after this point is checked for capture lines.
    const qsizetype quietUpTo = program.output().size();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    // Escape must close the overlay and, after a pause, leave no framelark.capture line.
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return !overlayAppeared(before); }));
    input.sync(700);
    EXPECT_FALSE(program.output().mid(quietUpTo).contains(QStringLiteral("framelark.capture")))
        << program.output().toStdString();

    pressHotKey('4');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    // A press and release at one point drags out nothing, so Return leads to the crop failure
    // message.
    input.moveTo({300, 300});
    input.buttonDown();
    input.buttonUp();
    input.tap(SyntheticInput::returnKey);
    EXPECT_TRUE(waitUntil([&] {
        return program.output().contains(QStringLiteral("Region capture failed: Capture failed: Failed to crop image"));
    })) << program.output().toStdString();
    // After a pause no card may appear and nothing may be saved.
    input.sync(300);
    EXPECT_FALSE(thumbnailAppeared(before));
    EXPECT_TRUE(savedPictures().isEmpty());
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// Ctrl+Super+5 with no window to pick says so, and the program goes on.
TEST_F(FramelarkProgramTest, windowHotKeyWithNoWindowSaysSo)
{
    window.hide();
    // With no mapped window left, the picker has nothing to offer.
    ASSERT_TRUE(waitUntil([] { return mappedWindows().isEmpty(); }));
    startProgram();
    pressHotKey('5');
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("No Window to Capture"));
    EXPECT_TRUE(savedPictures().isEmpty());

    // A fullscreen capture afterwards shows the program still works.
    const QSet<quint32> before = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}
