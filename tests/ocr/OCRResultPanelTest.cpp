/*
 * Tests the OCR result panel and the coordinator that keeps at most one result on screen. The
 * panel is a window holding editable recognised text, a live character count and Copy and Close
 * buttons. Each panel is opened through ShownPanel, which shows it, waits for it to be exposed and
 * closes it at the end. Most tests give the panel a fake clipboard that records copied text or
 * refuses it. The Ctrl+C test uses the system clipboard and polls it. The last test redraws the
 * panel under a light and a dark palette and checks the pixels it draws.
 */
#include "ocr/OCRResultAlertCoordinator.h"
#include "ocr/OCRResultPanel.h"

#include "fakes/FakeClipboard.h"
#include "platform/QtPrinters.h"
#include "platform/SystemClipboard.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace framelark;

namespace {

// A panel on screen, closed (and so deleted) at the end of the test.
struct ShownPanel {
    // A QPointer goes null once the panel deletes itself on close. The destructor and the Escape
    // test rely on that.
    QPointer<OCRResultPanel> panel;

    ShownPanel(const QString &text, Clipboard &clipboard)
        : panel(new OCRResultPanel(text, clipboard))
    {
        panel->show();
        panel->activateWindow();
        // Waiting for exposure means the panel is mapped before keys are clicked or pixels
        // grabbed.
        EXPECT_TRUE(test::windowExposed(panel));
    }
    ~ShownPanel()
    {
        // Skipped when the panel is already gone, for example after Escape closed it.
        if (panel)
            panel->close();
    }
    // Lets tests reach the panel's members directly, as shown->text().
    OCRResultPanel *operator->() const { return panel; }
};

// The share of a picture's pixels that differ from its top-left one.
double inkShare(const QImage &image)
{
    const QRgb background = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    // For a 300x50 area, 15000 pixels, a share above 0.02 needs more than 300 pixels unlike the
    // corner.
    return double(ink) / (image.width() * image.height());
}

QPalette darkPalette()
{
    QPalette p;
    // The window colour's qGray is (11*43 + 16*45 + 5*49) / 32 = 44. That is below the 128 that
    // the drawing test expects of a dark panel's corner.
    p.setColor(QPalette::Window, QColor(0x2b, 0x2d, 0x31));
    p.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    p.setColor(QPalette::Text, QColor(0xd4, 0xd4, 0xd4));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x8b, 0xfd));
    return p;
}

} // namespace

TEST(OCRResultPanel, showsTheTextWithItsCountAndTheControls)
{
    FakeClipboard clipboard;
    ShownPanel shown(QString::fromUtf8("Invoice 42\nTotal \u00e9t\u00e9 $12.99"), clipboard);
    EXPECT_EQ(shown->windowTitle(), "OCR Result");
    EXPECT_EQ(shown->size(), QSize(420, 320));
    EXPECT_EQ(shown->text(), QString::fromUtf8("Invoice 42\nTotal \u00e9t\u00e9 $12.99"));
    // 10 for "Invoice 42", 1 for the line break and 16 for the second line. Each accented letter
    // is a single character.
    EXPECT_EQ(shown->characterLabel()->text(), "27 characters");
    EXPECT_EQ(shown->copyButton()->text(), "Copy");
    EXPECT_EQ(shown->closeButton()->text(), "Close");
    EXPECT_FALSE(shown->textView()->isReadOnly());
}

TEST(OCRResultPanel, editsCountAtOnceAndCopyTakesTheEditedText)
{
    FakeClipboard clipboard;
    ShownPanel shown("Helo world", clipboard);
    QPlainTextEdit *text = shown->textView();
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    // Position 3 falls between "Hel" and "o". Typing l makes "Hello world", and the label shows 11
    // at once.
    cursor.setPosition(3);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_L);
    EXPECT_EQ(shown->characterLabel()->text(), "11 characters");

    QTest::mouseClick(shown->copyButton(), Qt::LeftButton);
    EXPECT_EQ(clipboard.text, "Hello world");
    // Copying leaves the panel open.
    EXPECT_TRUE(shown->isVisible());
}

TEST(OCRResultPanel, ctrlCCopiesEverythingUnlessTextIsSelected)
{
    SystemClipboard clipboard;
    ShownPanel shown("first line\nsecond line", clipboard);
    QPlainTextEdit *text = shown->textView();
    text->setFocus();

    // With no selection, Ctrl+C copies the whole text. The selection from 0 to 5 below copies only
    // "first".
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([] { return QApplication::clipboard()->text() == "first line\nsecond line"; }));

    QTextCursor cursor = text->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([] { return QApplication::clipboard()->text() == "first"; }));
}

TEST(OCRResultPanel, escapeCloses)
{
    FakeClipboard clipboard;
    ShownPanel shown("text", clipboard);
    shown->textView()->setFocus();
    QTest::keyClick(shown->textView(), Qt::Key_Escape);
    // Escape closes the panel, and closing deletes it, so the QPointer empties.
    EXPECT_TRUE(test::waitUntil([&] { return !shown.panel; }));
}

TEST(OCRResultPanel, aRefusedCopyIsReported)
{
    FakeClipboard clipboard;
    clipboard.failing = true;
    ShownPanel shown("text", clipboard);
    QSignalSpy copied(shown.panel.data(), &OCRResultPanel::copied);
    // Called directly; the copied signal carries whether the clipboard took the text, false here.
    shown->copyText();
    ASSERT_EQ(copied.count(), 1);
    EXPECT_FALSE(copied.first().first().toBool());
}

TEST(OCRResultAlertCoordinator, oneResultOnScreenAtATime)
{
    FakeClipboard clipboard;
    OCRResultAlertCoordinator coordinator(clipboard);
    coordinator.showResult("first");
    QPointer<OCRResultPanel> first = coordinator.panel();
    ASSERT_TRUE(first);
    coordinator.showResult("second");
    // A second result closes and deletes the first panel rather than stacking a new one.
    EXPECT_TRUE(test::waitUntil([&] { return !first; }));
    ASSERT_TRUE(coordinator.panel());
    EXPECT_EQ(coordinator.panel()->text(), "second");
    EXPECT_TRUE(coordinator.panel()->isVisible());

    // Blanks are text; nothing at all is the alert.
    coordinator.showResult(" ");
    ASSERT_TRUE(coordinator.panel());
    // The label has no singular form: one character still reads "1 characters".
    EXPECT_EQ(coordinator.panel()->characterLabel()->text(), "1 characters");

    QPointer<OCRResultPanel> blank = coordinator.panel();
    // An empty result closes the current panel and leaves panel() null. In its place comes a
    // message box with only an OK button.
    coordinator.showResult("");
    EXPECT_TRUE(test::waitUntil([&] { return !blank; }));
    EXPECT_FALSE(coordinator.panel());
    ASSERT_TRUE(coordinator.alert());
    EXPECT_TRUE(coordinator.alert()->isVisible());
    EXPECT_EQ(coordinator.alert()->text(), "No Text Found");
    EXPECT_EQ(coordinator.alert()->informativeText(), "Could not detect any text in the selected region.");
    EXPECT_EQ(coordinator.alert()->standardButtons(), QMessageBox::Ok);
}

// The panel as drawn on a light and a dark desktop; the pictures are kept in
// FRAMELARK_SHOT_DIR when set, to look at.
TEST(OCRResultPanel, drawsOnLightAndDarkDesktops)
{
    // Saved here and restored after the loop, so the palette change does not leak into other
    // tests. A failed EXPECT does not return early, so the restore still runs.
    const QPalette original = QApplication::palette();
    // Without FRAMELARK_SHOT_DIR, the pictures go to the test's temporary folder.
    const QString folder = qEnvironmentVariable("FRAMELARK_SHOT_DIR", test::testTempDir());
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        FakeClipboard clipboard;
        ShownPanel shown("Meeting notes: review the release\nTotal: $12.99 (3 items)\nsee ~/Documents/report.pdf",
            clipboard);
        const QImage picture = shown->grab().toImage();
        picture.save(folder + (dark ? "/ocr-result-panel-dark.png" : "/ocr-result-panel-light.png"));
        // The text area holds text, and the window takes the desktop's colours.
        const QImage textArea = picture.copy(QRect(30, 70, 300, 50));
        // The area lies inside the 420x320 panel's text view, so ink there is drawn text.
        EXPECT_GT(inkShare(textArea), 0.02) << (dark ? "dark" : "light");
        // The pixel at (5,5) is window background. It must be dark exactly when the dark palette
        // is set.
        EXPECT_EQ(qGray(picture.pixel(5, 5)) < 128, dark);
    }
    QApplication::setPalette(original);
}
