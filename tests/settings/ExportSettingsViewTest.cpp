/*
 * Drives an ExportSettingsView bound to the settings of a PreferencesFixture through real clicks
 * and key presses, then checks both the stored settings and what the page shows. The format picker
 * shows or hides the JPEG quality row, and the quality slider writes a fraction that the label
 * shows as a whole percentage. The prefix field and the format feed a preview label of the next
 * file name. The folder chooser uses either an injected callback or the desktop's QFileDialog, and
 * the open-after-save switch is tied straight to its setting.
 */
#include "PreferencesFixture.h"

#include "settings/ElidedLabel.h"
#include "settings/ExportSettingsView.h"
#include "settings/SegmentedControl.h"
#include "settings/SteppedSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(ExportSettingsView, TheQualityRowComesWithJpegAndReadsWholePercentages)
{
    // Each test builds its own fixture, so the settings start at their defaults: PNG, the default
    // prefix, and a quality the label later shows as 90%.
    PreferencesFixture f;
    ExportSettingsView page(*f.settings);
    // isVisible() is false for every widget whose window is not shown, so without show() the
    // quality row's visibility checks would say nothing.
    page.show();
    EXPECT_FALSE(page.qualityRow()->isVisible());
    EXPECT_EQ(page.formatPicker()->segment(0)->text(), "PNG");
    EXPECT_EQ(page.formatPicker()->segment(1)->text(), "JPEG");

    // A real mouse click on segment 1 (JPEG, as just checked) goes through the picker's signals
    // and changes the stored format at once.
    QTest::mouseClick(page.formatPicker()->segment(1), Qt::LeftButton);
    EXPECT_EQ(f.settings->defaultFormat(), ImageFormat::jpeg);
    EXPECT_TRUE(page.qualityRow()->isVisible());
    EXPECT_EQ(page.qualityLabel()->text(), "Quality: 90%");

    // Each value the slider offers goes through the same static qualityText the label uses, so
    // this is what the user can reach: six steps, 50% to 100% in tens.
    QStringList shown;
    for (double quality : page.qualitySlider()->offeredValues())
        shown << ExportSettingsView::qualityText(quality);
    EXPECT_EQ(shown,
        QStringList({"Quality: 50%", "Quality: 60%", "Quality: 70%", "Quality: 80%", "Quality: 90%",
            "Quality: 100%"}));
    // The slider's minimum stores 0.5, a fraction, while the label shows it as 50%.
    page.qualitySlider()->setValue(page.qualitySlider()->minimum());
    EXPECT_EQ(f.settings->jpegQuality(), 0.5);
    EXPECT_EQ(page.qualityLabel()->text(), "Quality: 50%");

    // Back to PNG: the row goes, the stored quality stays.
    QTest::mouseClick(page.formatPicker()->segment(0), Qt::LeftButton);
    // Switching back hides the row only; the quality setting is left untouched.
    EXPECT_FALSE(page.qualityRow()->isVisible());
    EXPECT_EQ(f.settings->jpegQuality(), 0.5);
}

TEST(ExportSettingsView, ThePreviewFollowsPrefixAndFormatAsTyped)
{
    PreferencesFixture f;
    ExportSettingsView page(*f.settings);
    page.show();
    // Matches the time stamp: an underscore, two two-digit fields, a four-digit year and three
    // more two-digit fields, for example _05_03_2025_14_07_09.
    const QRegularExpression stamp(QStringLiteral("_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d"));
    const auto preview = [&] { return page.previewLabel()->text(); };
    EXPECT_TRUE(QRegularExpression("^Preview: Corvalink" + stamp.pattern() + "\\.png$").match(preview()).hasMatch())
        << preview().toStdString();

    // The format is set on the settings, not through the page, yet the preview follows, so the
    // page reacts to the settings themselves.
    f.settings->setDefaultFormat(ImageFormat::jpeg);
    EXPECT_TRUE(preview().endsWith(".jpg")) << preview().toStdString();

    // Selecting all and then one Backspace empties the field in a single edit; the empty prefix is
    // stored as it is, and the preview then begins with the stamp's underscore.
    page.prefixField()->selectAll();
    QTest::keyClick(page.prefixField(), Qt::Key_Backspace);
    EXPECT_EQ(f.settings->filenamePrefix(), "");
    EXPECT_TRUE(QRegularExpression("^Preview: " + stamp.pattern() + "\\.jpg$").match(preview()).hasMatch())
        << preview().toStdString();

    QTest::keyClicks(page.prefixField(), "Shot ");
    // Every keystroke is stored, blanks and all.
    EXPECT_EQ(f.settings->filenamePrefix(), "Shot ");
    // Reads the value written to the backing file under its key, not the copy held in memory.
    EXPECT_EQ(f.file.stored("exportFilenamePrefix").toString(), "Shot ");
    EXPECT_TRUE(preview().startsWith("Preview: Shot _")) << preview().toStdString();
    // The field is not rewritten from the stored value, so the trailing blank stays where the user
    // typed it.
    EXPECT_EQ(page.prefixField()->text(), "Shot ");
}

TEST(ExportSettingsView, TheFolderChooserSetsTheFolderOrLeavesItAlone)
{
    PreferencesFixture f;
    // While answer is empty the injected chooser behaves like a cancelled dialog; asked counts its
    // calls.
    std::optional<QUrl> answer;
    int asked = 0;
    // The second argument replaces the folder dialog: it gets the parent widget and the current
    // folder and returns the chosen URL or nothing.
    ExportSettingsView page(*f.settings, [&](QWidget *, const QUrl &) {
        ++asked;
        return answer;
    });
    page.show();
    const QUrl before = f.settings->saveFolder();
    const QString previewBefore = page.previewLabel()->text();

    page.chooseButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.settings->saveFolder(), before);
    EXPECT_EQ(page.folderLabel()->text(), before.toLocalFile());
    // Only the first 20 characters are compared, since the time stamp can move on between the two
    // reads.
    EXPECT_EQ(page.previewLabel()->text().left(20), previewBefore.left(20));

    // A path far longer than the label can show on one line.
    const QString longPath = "/home/someone/" + QString("very-long-folder-name/").repeated(8) + "Screenshots";
    answer = QUrl::fromLocalFile(longPath);
    page.chooseButton()->click();
    EXPECT_EQ(f.settings->saveFolder(), QUrl::fromLocalFile(longPath));
    EXPECT_EQ(page.folderLabel()->text(), longPath);
    // One line, the middle left out.
    const QString shown = page.folderLabel()->shownText();
    EXPECT_LT(shown.size(), longPath.size());
    EXPECT_TRUE(shown.startsWith("/home/someone/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("Screenshots")) << shown.toStdString();
    // U+2026, the horizontal ellipsis, stands for the part left out.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

// The desktop's folder dialog opens in the folder chosen so far, wherever
// the program was started.
TEST(ExportSettingsView, TheFolderDialogOpensInTheSaveFolder)
{
    PreferencesFixture f;
    const QString folder = testTempDir() + "/Pictures/Shots";
    QDir().mkpath(folder);
    f.settings->setSaveFolder(QUrl::fromLocalFile(folder));
    ExportSettingsView page(*f.settings);
    page.show();
    QString shownFolder;
    // click() blocks in the dialog's own event loop until it closes, so the watcher is queued
    // beforehand and polls, through waitUntil, for a visible QFileDialog, records its folder and
    // cancels it.
    QTimer::singleShot(0, [&] {
        waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
                    shownFolder = dialog->directory().absolutePath();
                    dialog->reject();
                    return true;
                }
            return false;
        });
    });
    page.chooseButton()->click();
    EXPECT_EQ(shownFolder, folder);
    // The dialog was cancelled, so the save folder keeps its earlier value.
    EXPECT_EQ(f.settings->saveFolder(), QUrl::fromLocalFile(folder));
}

TEST(ExportSettingsView, OpenAfterSaveIsBound)
{
    PreferencesFixture f;
    ExportSettingsView page(*f.settings);
    // The switch starts off; click() toggles it even on a page never shown.
    EXPECT_FALSE(page.openAfterSaveSwitch()->isChecked());
    page.openAfterSaveSwitch()->click();
    EXPECT_TRUE(f.settings->openAfterSave());
}
