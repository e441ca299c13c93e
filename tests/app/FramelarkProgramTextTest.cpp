// Text capture end to end: the text hot key, a drag over text, the
// clipboard and the result panel.

#include "FramelarkProgramFixture.h"

#include "app/FramelarkProgram.h"

#include "support/PatternWindow.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace framelark;
using namespace framelark::test;

namespace {

const QStringList invoiceLines = {
    QStringLiteral("Invoice 2024-117 is due on Friday"), QStringLiteral("Total: $1,249.00 (3 items)")};
const QString invoiceText = invoiceLines.join(QLatin1Char('\n'));

// A window with two lines of text, and the text hot key with a drag over it.
class TextCaptureTest : public FramelarkProgramTest
{
protected:
    // Starts the program and captures the window's text; the ids of the
    // windows on screen before.
    void captureText(QSet<quint32> &before)
    {
        textWindow.show();
        ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
        startProgram();
        // The recognition engine and its libraries (about 10 MB) stay out of
        // the program until it first reads text.
        EXPECT_FALSE(program.mapsFile(QStringLiteral("libtesseract")));
        before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        input.drag(textGeometry.topLeft() + QPoint(5, 5), textGeometry.bottomRight() - QPoint(5, 5));
    }

    const QRect textGeometry {150, 160, 520, 110};
    PatternWindow textWindow {textGeometry, textPicture(invoiceLines, textGeometry.size())};
};

} // namespace

// Text recognition end to end: the text hot key, a drag over a window with
// text, and the text on the clipboard, announced, with the result panel off.
TEST_F(TextCaptureTest, textHotKeyAndADragPutTheTextOnTheClipboard)
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("ocrShowResultAlert"), false);
        settings.sync();
    }
    program.enableDebugLines(QStringLiteral("framelark.capture"));
    QSet<quint32> before;
    ASSERT_NO_FATAL_FAILURE(captureText(before));
    ASSERT_TRUE(waitUntil([&] { return !notifications.received().isEmpty(); }, 15000))
        << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Text Copied"));
    EXPECT_EQ(notifications.received().first().body, QStringLiteral("60 characters: ") + invoiceText);

    EXPECT_EQ(clipboardText(), invoiceText);
    // A text capture never becomes a thumbnail, and its text stays out of the log.
    EXPECT_FALSE(thumbnailAppeared(before));
    EXPECT_TRUE(program.output().contains(QStringLiteral("OCR text copied to clipboard (60 chars)")))
        << program.output().toStdString();
    EXPECT_FALSE(program.output().contains(QStringLiteral("Invoice"))) << program.output().toStdString();
    EXPECT_TRUE(program.mapsFile(QStringLiteral("libtesseract")));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// The text hot key has the engines made on workers at once; quitting then
// waits for them, rather than tearing their library down under them (its
// settings tables gone, a parameter "not found", a heap corrupted on the way
// out, now and then).
TEST_F(TextCaptureTest, quittingWhileTheTextEnginesAreMadeEndsCleanly)
{
    for (int round = 0; round < 5; ++round) {
        startProgram();
        const QSet<quint32> before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        EXPECT_TRUE(program.terminate()) << program.output().toStdString();
        EXPECT_FALSE(program.output().contains(QStringLiteral("was not found"))) << program.output().toStdString();
    }
}

// Quitting right as a text region is released: the release and the end of
// the session reach the program together (it is stopped meanwhile), so the
// quit finds the text flow between the overlay's close and its next step.
// The quit ends that flow rather than leaving it suspended with its region
// selector and the frozen screen, which the sanitized build reports as a
// leak when the program ends.
TEST_F(TextCaptureTest, quittingAsATextRegionIsReleasedEndsTheFlow)
{
    textWindow.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        startProgram();
        const QSet<quint32> before = windowIds();
        pressHotKey('8');
        ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
        const QPoint from = textGeometry.topLeft() + QPoint(5, 5);
        const QPoint to = textGeometry.bottomRight() - QPoint(5, 5);
        input.moveTo(from);
        input.sync(30);
        input.buttonDown();
        input.sync(30);
        for (int i = 1; i <= 8; ++i) {
            input.moveTo(from + (to - from) * i / 8);
            input.sync(15);
        }
        ASSERT_TRUE(program.signal(SIGSTOP)) << program.output().toStdString();
        input.buttonUp();
        input.sync(0);
        EXPECT_TRUE(program.signal(SIGTERM));
        EXPECT_TRUE(program.signal(SIGCONT));
        ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, 15000)) << program.output().toStdString();
        EXPECT_TRUE(program.endedNormallyWith(0)) << program.output().toStdString();
        EXPECT_FALSE(program.output().contains(QStringLiteral("LeakSanitizer"))) << program.output().toStdString();
    }
}

// With the settings as they come, the text shows in the result panel: nothing
// reaches the clipboard or the notifications until the panel's Copy, which
// takes the text as the user left it.
TEST_F(TextCaptureTest, textHotKeyShowsTheResultPanelWhoseCopyFillsTheClipboard)
{
    const QString before = clipboardText();
    QSet<quint32> windows;
    ASSERT_NO_FATAL_FAILURE(captureText(windows));
    std::optional<QRect> panel;
    ASSERT_TRUE(waitUntil([&] { return (panel = newWindowOfSize(windows, {420, 320})).has_value(); }, 15000))
        << program.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !overlayAppeared(windows); }));
    EXPECT_EQ(clipboardText(), before);
    EXPECT_TRUE(notifications.received().isEmpty());
    EXPECT_FALSE(program.output().contains(QStringLiteral("copied to clipboard"))) << program.output().toStdString();

    // Copy, bottom right.
    input.moveTo(panel->topLeft() + QPoint(359, 290));
    input.sync(100);
    input.buttonDown();
    input.buttonUp();
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == invoiceText; }, 10000)) << clipboardText().toStdString();
    EXPECT_TRUE(notifications.received().isEmpty());
    // The panel is the one window the capture left: no thumbnail.
    for (const auto &[id, rect] : mappedWindows())
        EXPECT_TRUE(windows.contains(id) || rect == *panel) << rect.width() << "x" << rect.height();
    EXPECT_FALSE(program.output().contains(QStringLiteral("Invoice"))) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// The editor closed (the keyboard goes back to no window of the program) and
// at once a text capture: the result panel comes with the keyboard, and
// Escape closes it.
TEST_F(TextCaptureTest, theResultPanelRightAfterTheEditorClosesHasTheKeyboard)
{
    textWindow.show();
    ASSERT_TRUE(waitUntil([&] { return grabScreen(textGeometry) == textWindow.picture(); }));
    program.enableDebugLines(QStringLiteral("framelark.editor"));
    startProgram();
    FramelarkProgram history;
    ASSERT_NO_FATAL_FAILURE(captureAndOpenItFromTheHistory(history));
    const QString editor = focusedTitle();
    input.tap(SyntheticInput::escape);
    ASSERT_TRUE(waitUntil([&] { return focusedTitle() != editor; })) << program.output().toStdString();

    const QSet<quint32> before = windowIds();
    pressHotKey('8');
    ASSERT_TRUE(waitUntil([&] { return overlayAppeared(before); })) << "no selection overlay";
    input.drag(textGeometry.topLeft() + QPoint(5, 5), textGeometry.bottomRight() - QPoint(5, 5));
    const QSize panelSize(420, 320);
    ASSERT_TRUE(waitUntil([&] { return newWindowOfSize(before, panelSize).has_value(); }, 20000))
        << program.output().toStdString();
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("OCR Result"); }, 10000))
        << "the keyboard is with '" << focusedTitle().toStdString() << "'";
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([&] { return !newWindowOfSize(before, panelSize).has_value(); }, 10000))
        << shownTitles().join(u'|').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}
