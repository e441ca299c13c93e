/*
 * Tests CaptureManager::captureOCR against TextFixture, whose services record each step as a
 * string in f.events. Each test runs the capture to its end with test::runTask and checks three
 * things: the fixed order hide, select, restore, recognize; what follows recognition under the
 * three settings; and the log lines and whether lastResult is set. The program's windows come back
 * before recognition starts, so a held recognition leaves the manager free for other captures. A
 * plain Fixture with no text services only logs that text capture is unavailable.
 */
#include "capture/CaptureManager.h"

#include "CaptureManagerFixture.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test::flows;
using namespace std::chrono_literals;
using framelark::test::LogRecorder;

TEST(CaptureManager, textCaptureReadsTheSelectionWithoutTheProgramsOwnWindows)
{
    TextFixture f;
    f.text.text = "Hello";
    LogRecorder log;
    // runTask drives the coroutine until it finishes, so every check below sees the whole flow.
    test::runTask(f.manager.captureOCR());

    // The windows are restored before recognition, so a slow recognizer never keeps them hidden;
    // "panel Hello" is the default hand-over of the recognized text.
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore", "recognize", "panel Hello"}));
    EXPECT_TRUE(f.sleeps.isEmpty());
    // One overlay wait, of 300ms, over exactly the selected rectangle.
    EXPECT_EQ(f.overlayWaits, (QList<std::pair<std::chrono::milliseconds, QRect>>({{300ms, QRect(10, 20, 100, 50)}})));
    EXPECT_EQ(f.displayCaptures, (QList<std::pair<DisplayID, bool>>({{1, true}})));
    ASSERT_EQ(f.text.pictures.size(), 1);
    // Recognition gets the selected part of screenA's picture: the 100x50 crop at (10, 20), not
    // the whole display.
    EXPECT_EQ(f.text.pictures.first(), screenPicture(screenA).copy(10, 20, 100, 50));
    // Never a thumbnail; the last result is a text result without a picture.
    EXPECT_TRUE(f.completed.isEmpty());
    ASSERT_TRUE(f.manager.lastResult().has_value());
    const CaptureResult result = *f.manager.lastResult();
    // A text result carries no image; only the mode and rect tell what was read.
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.mode, CaptureMode::ocr({10, 20, 100, 50}, 1));
    EXPECT_EQ(result.rect, Rect({10, 20, 100, 50}));
    EXPECT_FALSE(result.fileURL.has_value());
    // On failure the streamed text lists whatever was logged.
    EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join('\n').toStdString();
}

TEST(CaptureManager, textHandOverFollowsTheSettings)
{
    using Settings = TextCaptureServices::Settings;
    // One row per settings combination, with the events and log lines expected after recognition.
    struct Case {
        const char *name;
        Settings settings; // auto-copy, result panel, notification
        QString text;
        bool clipboardRefuses;
        QStringList handOver; // what follows the recognition
        QStringList log;
        bool recorded; // a text result becomes the last result
    };
    // Five emoji of several code points each.
    const QString emoji = QString::fromUtf8("\U0001F1EF\U0001F1F5\U0001F44D\U0001F3FD"
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2764\uFE0F\U0001F600");
    // Rows worth noting: copy off sends the text to the panel even when the panel is off; a
    // refused copy falls back to the panel and logs; the emoji string counts 5 characters, as a
    // reader sees them; empty text is never recorded as a result, and goes to the panel alert
    // unless the panel is off and notifications are on.
    const QList<Case> cases = {
        {"defaults: the panel, nothing copied", {true, true, true}, "Hello", false, {"panel Hello"}, {}, true},
        {"copied and announced", {true, false, true}, "Hello", false,
            {"copy Hello", "notify Text Copied 5 Hello"}, {"OCR text copied to clipboard (5 chars)"}, true},
        {"copied quietly", {true, false, false}, "Hello", false, {"copy Hello"},
            {"OCR text copied to clipboard (5 chars)"}, true},
        // Nothing was copied, so nothing says "Text Copied", and the text
        // goes to the panel: it always reaches the user.
        {"copy and panel off: the panel all the same", {false, false, true}, "Hello", false, {"panel Hello"}, {},
            true},
        {"copy, panel and notifications off: the panel", {false, false, false}, "Hello", false, {"panel Hello"},
            {}, true},
        {"the clipboard refuses: the panel", {true, false, true}, "Hello", true, {"copy Hello", "panel Hello"},
            {"Failed to copy OCR text to clipboard"}, true},
        {"characters as a reader counts them", {true, false, true}, emoji, false,
            {"copy " + emoji, "notify Text Copied 5 " + emoji}, {"OCR text copied to clipboard (5 chars)"}, true},
        {"no text, panel on: its alert", {true, true, true}, "", false, {"panel "}, {"OCR found no text in region"},
            false},
        {"no text, announced", {true, false, true}, "", false, {"notify No Text Found"},
            {"OCR found no text in region"}, false},
        // With nothing else on, the panel's no-text alert.
        {"no text, nothing else on: the alert", {true, false, false}, "", false, {"panel "},
            {"OCR found no text in region"}, false},
    };
    for (const auto &c : cases) {
        // A fresh fixture per case, so events, logs and lastResult from one row cannot leak into
        // the next.
        TextFixture f;
        f.text.choices = c.settings;
        f.text.text = c.text;
        f.text.clipboardRefuses = c.clipboardRefuses;
        LogRecorder log;
        test::runTask(f.manager.captureOCR());
        // The first four steps never depend on the settings; only the tail after recognize does.
        EXPECT_EQ(f.events.mid(0, 4), QStringList({"hide", "select", "restore", "recognize"})) << c.name;
        EXPECT_EQ(f.events.mid(4), c.handOver) << c.name;
        EXPECT_EQ(log.messages(), c.log) << c.name;
        EXPECT_EQ(f.manager.lastResult().has_value(), c.recorded) << c.name;
    }
}

TEST(CaptureManager, aFailedTextCaptureRestoresLogsAndReportsWhenNotificationsAreOn)
{
    struct Case {
        const char *name;
        std::optional<CaptureError> captureFailure;
        std::optional<QString> recognitionFailure;
        bool showNotification;
        QStringList events;
        QString line;
    };
    // A display failure stops before recognize but still restores the windows; with notifications
    // off, only the log reports the failure.
    const QList<Case> cases = {
        {"display gone", CaptureError::displayNotFound(), {}, true,
            {"hide", "select", "restore", "notify OCR Failed Display not found"},
            "OCR capture failed: Display not found"},
        {"recognition failed", {}, QString("No text recognition data is installed"), true,
            {"hide", "select", "restore", "recognize", "notify OCR Failed No text recognition data is installed"},
            "OCR capture failed: No text recognition data is installed"},
        {"recognition failed, no notifications", {}, QString("broken"), false,
            {"hide", "select", "restore", "recognize"}, "OCR capture failed: broken"},
    };
    for (const auto &c : cases) {
        TextFixture f;
        f.captureFailure = c.captureFailure;
        f.text.failure = c.recognitionFailure;
        f.text.choices.showNotification = c.showNotification;
        LogRecorder log;
        test::runTask(f.manager.captureOCR());
        EXPECT_EQ(f.events, c.events) << c.name;
        // Each failure gives exactly one critical line, prefixed "OCR capture failed: ".
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        EXPECT_EQ(log.lines[0].type, QtCriticalMsg) << c.name;
        EXPECT_EQ(log.lines[0].message, c.line) << c.name;
        // A failed capture never replaces lastResult.
        EXPECT_FALSE(f.manager.lastResult().has_value()) << c.name;
    }
}

TEST(CaptureManager, escapeInTheTextSelectionRestoresTheThumbnailsAndDoesNothingElse)
{
    TextFixture f;
    // An empty selection stands for Escape in the selection overlay.
    f.selection.reset();
    LogRecorder log;
    test::runTask(f.manager.captureOCR());
    // Restore still runs after a cancel, with no recognition, log or result.
    EXPECT_EQ(f.events, QStringList({"hide", "select", "restore"}));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(f.manager.lastResult().has_value());
}

// While the text of one capture is being read, the screen is back to normal:
// other captures run, and a second text capture meets the recogniser's busy
// error, which is reported like any failure.
TEST(CaptureManager, capturesRunWhileTextIsBeingRecognised)
{
    TextFixture f;
    f.text.text = "first";
    // holdRecognition keeps the first recognition waiting on f.gate until it is opened.
    f.text.holdRecognition = true;
    // Started but not awaited: the task stays suspended inside recognition.
    QCoro::Task<void> first = f.manager.captureOCR();
    ASSERT_TRUE(test::waitUntil([&] { return f.events.contains("recognize"); }));

    // A region capture completes while the first text capture is still held.
    test::runTask(f.manager.captureRegion());
    EXPECT_EQ(f.completed.size(), 1);

    // Cleared so that only this capture's events are checked.
    f.events.clear();
    LogRecorder log;
    // The second text capture gets through selection and restore before the recognizer refuses it
    // as busy.
    test::runTask(f.manager.captureOCR());
    EXPECT_EQ(f.events,
        QStringList({"hide", "select", "restore", "recognize", "notify OCR Failed Recognition already in progress"}));
    EXPECT_TRUE(log.contains("OCR capture failed: Recognition already in progress"));

    f.events.clear();
    f.gate.open();
    // Opening the gate lets the first capture finish; because events were cleared, only its
    // hand-over shows.
    test::runTask(std::move(first));
    EXPECT_EQ(f.events, QStringList({"panel first"}));
}

TEST(CaptureManager, textCaptureWithoutRecognitionSaysSo)
{
    // Fixture has no text services, so nothing is hidden or selected.
    Fixture f;
    LogRecorder log;
    test::runTask(f.manager.captureOCR());
    EXPECT_EQ(log.messages(), QStringList({"Text capture is not available"}));
    EXPECT_TRUE(f.events.isEmpty());
}
