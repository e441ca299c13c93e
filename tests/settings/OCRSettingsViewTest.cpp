/*
 * Exercises the text-recognition settings page. It covers the language picker's rows with their
 * Move Up, Move Down and Remove buttons, the sheet that adds a language, and the result-window
 * switch that hides the switches it replaces. It also covers the recognition level and the folded
 * confidence threshold. OCRPage ties together a settings file, OCRSettings over it and the view,
 * which reads the offered languages through a lambda so a test can change them before opening the
 * sheet. Most checks go both ways: a control changes OCRSettings and the stored text, and a setter
 * call shows on the control.
 */
#include "SettingsTestSupport.h"

#include "ocr/OCRSettings.h"
#include "settings/LanguagePickerView.h"
#include "settings/LanguageSelectionSheet.h"
#include "settings/OCRSettingsView.h"
#include "settings/SegmentedControl.h"
#include "settings/SteppedSlider.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// The five codes the recogniser is said to support; an opened sheet lists them in this order.
const QStringList offered {"en-US", "vi-VN", "de-DE", "fr-FR", "ja-JP"};

// Members are built in declaration order: the file exists before the settings that read it, and
// supported is set before the view captures this.
struct OCRPage {
    SettingsFile file;
    OCRSettings settings {file.settings()};
    QStringList supported = offered;
    // The lambda reads supported each time it runs, so assigning supported before the sheet opens
    // changes what the sheet offers.
    OCRSettingsView page {settings, [this] { return supported; }};

    LanguagePickerView &picker() { return *page.languagePicker(); }

    // The row of a chosen language and its buttons by name.
    QWidget *row(const QString &code) { return picker().findChild<QWidget *>(code); }
    // Looks up a row's button by its accessible name. It returns nullptr when the row has none, as
    // for Move Up on the first row or Move Down on the last.
    QToolButton *button(const QString &code, const QString &name)
    {
        for (QToolButton *b : row(code)->findChildren<QToolButton *>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }
    // The first language is marked by a label named "primary" inside its row, and only its
    // presence is tested.
    bool isPrimary(const QString &code) { return row(code)->findChild<QLabel *>("primary") != nullptr; }

    // Clicking Add opens the sheet; picker() returns it while it is open and nullptr once it has
    // closed.
    LanguageSelectionSheet *openSheet()
    {
        picker().addButton()->click();
        return picker().picker();
    }
};

// Codes are read from Qt::UserRole, because the visible item text holds the display name.
QStringList listed(const LanguageSelectionSheet &sheet)
{
    QStringList codes;
    for (int i = 0; i < sheet.list()->count(); ++i)
        codes << sheet.list()->item(i)->data(Qt::UserRole).toString();
    return codes;
}

} // namespace

TEST(LanguagePickerView, RowsMoveTheirLanguageAndThePrimaryMarkFollowsTheFirst)
{
    OCRPage p;
    p.settings.setLanguages({"en-US", "de-DE", "fr-FR"});
    p.page.show();

    EXPECT_TRUE(p.isPrimary("en-US"));
    EXPECT_FALSE(p.isPrimary("de-DE"));
    // The first row has no Move Up and the last has no Move Down; middle and end rows keep their
    // other button.
    EXPECT_EQ(p.button("en-US", "Move Up"), nullptr);
    EXPECT_NE(p.button("en-US", "Move Down"), nullptr);
    EXPECT_NE(p.button("fr-FR", "Move Up"), nullptr);
    EXPECT_EQ(p.button("fr-FR", "Move Down"), nullptr);

    p.button("en-US", "Move Down")->click();
    EXPECT_EQ(p.settings.languages(), QStringList({"de-DE", "en-US", "fr-FR"}));
    // Moving a row rebuilds the rows and deletes the old ones later. Flushing DeferredDelete
    // removes the old rows, so findChild sees only the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isPrimary("de-DE"));
    EXPECT_FALSE(p.isPrimary("en-US"));

    p.button("fr-FR", "Move Up")->click();
    EXPECT_EQ(p.settings.languages(), QStringList({"de-DE", "fr-FR", "en-US"}));
    // The order is stored as JSON array text under "ocrLanguages".
    EXPECT_EQ(p.file.stored("ocrLanguages").toString(), QStringLiteral(R"(["de-DE","fr-FR","en-US"])"));

    p.button("fr-FR", "Remove")->click();
    EXPECT_EQ(p.settings.languages(), QStringList({"de-DE", "en-US"}));
}

TEST(LanguagePickerView, RemovingTheLastLanguageLeavesTheFallback)
{
    // Whether the only language is en-US or another one, removing it leaves en-US. A single row
    // offers neither move button.
    for (const QString &only : {QStringLiteral("de-DE"), QStringLiteral("en-US")}) {
        OCRPage p;
        p.settings.setLanguages({only});
        p.page.show();
        EXPECT_EQ(p.button(only, "Move Up"), nullptr);
        EXPECT_EQ(p.button(only, "Move Down"), nullptr);
        p.button(only, "Remove")->click();
        EXPECT_EQ(p.settings.languages(), QStringList({"en-US"})) << only.toStdString();
        EXPECT_EQ(p.file.stored("ocrLanguages").toString(), QStringLiteral(R"(["en-US"])"));
    }
}

TEST(LanguagePickerView, AnEmptyListSaysSoAndStillOffersToAdd)
{
    LanguagePickerView picker(offered);
    picker.setSelectedLanguages({"en-US"});
    // Filling the list and then clearing it checks that the empty message returns after rows were
    // shown. Hidden labels are skipped below, so only visible text counts.
    picker.setSelectedLanguages({});
    QStringList texts;
    for (const QLabel *label : picker.findChildren<QLabel *>())
        if (!label->isHidden())
            texts << label->text();
    EXPECT_TRUE(texts.contains("No languages selected"));
    EXPECT_EQ(picker.addButton()->text(), "Add Language");
}

TEST(LanguagePickerView, NamesLanguagesInTheirOwnLanguageOrByCode)
{
    EXPECT_EQ(LanguagePickerView::displayName("de-DE"), QStringLiteral("Deutsch (Deutschland)"));
    EXPECT_EQ(LanguagePickerView::displayName("fr-FR"), QStringLiteral("français (France)"));
    // A code with no known language name is shown as the code itself.
    EXPECT_EQ(LanguagePickerView::displayName("xx-Nope"), QStringLiteral("xx-Nope"));
}

TEST(LanguageSelectionSheet, ChosenLanguagesAreTickedAndAnotherIsAddedLast)
{
    OCRPage p;
    p.settings.setLanguages({"en-US", "de-DE"});
    p.page.show();
    LanguageSelectionSheet *sheet = p.openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), LanguageSelectionSheet::fixedSize);
    EXPECT_TRUE(sheet->searchField()->text().isEmpty());
    EXPECT_EQ(listed(*sheet), offered);
    // Chosen languages are disabled in the list: en-US at 0 and de-DE at 2. vi-VN at 1 stays
    // enabled.
    const auto enabled = [&](int i) { return bool(sheet->list()->item(i)->flags() & Qt::ItemIsEnabled); };
    EXPECT_FALSE(enabled(0));
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    // A ticked language cannot be chosen again.
    sheet->choose("de-DE");
    // Choosing a disabled code changes nothing and leaves the sheet open.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(p.settings.languages(), QStringList({"en-US", "de-DE"}));

    QListWidget *list = sheet->list();
    const QRect french = list->visualItemRect(list->item(3));
    // Clicking fr-FR, row 3, through the viewport appends it last and closes the sheet. The
    // closing is not immediate, hence the wait until picker() is null.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, french.center());
    EXPECT_EQ(p.settings.languages(), QStringList({"en-US", "de-DE", "fr-FR"}));
    EXPECT_TRUE(waitUntil([&] { return p.picker().picker() == nullptr; }));

    // Each opening starts with an empty search; Done closes without change.
    sheet = p.openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->searchField()->text().isEmpty());
    sheet->doneButton()->click();
    EXPECT_TRUE(waitUntil([&] { return p.picker().picker() == nullptr; }));
    EXPECT_EQ(p.settings.languages(), QStringList({"en-US", "de-DE", "fr-FR"}));
}

TEST(LanguageSelectionSheet, SearchesNamesAndCodesWhateverTheCase)
{
    const QStringList codes {"en-US", "de-DE", "fr-FR", "vi-VN"};
    const struct {
        QString search;
        QStringList shown;
    } cases[] = {
        {"", codes},
        {"ENG", {"en-US"}},
        {"eng", {"en-US"}},
        {"us", {"en-US"}},          // the code matches, not the name
        {"deutsch", {"de-DE"}},     // the name in its own language
        {"-", codes},               // every code has one
        {" us", {}},                // blanks are searched as they are, not trimmed
        {"zz", {}},
    };
    for (const auto &c : cases) {
        // A new sheet for each case, so every search starts from an empty field; keyClicks types
        // the text as single keystrokes.
        LanguageSelectionSheet sheet(codes, {}, {});
        QTest::keyClicks(sheet.searchField(), c.search);
        EXPECT_EQ(sheet.filteredLanguages(), c.shown) << c.search.toStdString();
        EXPECT_EQ(listed(sheet), c.shown) << c.search.toStdString();
    }
}

TEST(OCRSettingsView, ARecogniserWithoutLanguagesOffersTheFallback)
{
    OCRPage p;
    // With an empty supported list, the sheet still offers en-US alone.
    p.supported = {};
    p.page.show();
    LanguageSelectionSheet *sheet = p.openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(listed(*sheet), QStringList({"en-US"}));
    sheet->reject();
}

TEST(OCRSettingsView, TheResultWindowHidesTheSwitchesItReplacesAndKeepsTheirValues)
{
    OCRPage p;
    p.settings.setShowResultAlert(false);
    p.settings.setAutoCopyToClipboard(false);
    p.settings.setShowNotification(true);
    p.page.show();
    EXPECT_TRUE(p.page.autoCopySwitch()->isVisible());
    EXPECT_TRUE(p.page.notificationSwitch()->isVisible());

    // Turning on the result window hides auto-copy and notification. Turning it off shows them
    // again with the values set before, false and true.
    p.page.showResultSwitch()->click();
    EXPECT_TRUE(p.settings.showResultAlert());
    EXPECT_FALSE(p.page.autoCopySwitch()->isVisible());
    EXPECT_FALSE(p.page.notificationSwitch()->isVisible());

    p.page.showResultSwitch()->click();
    EXPECT_TRUE(p.page.autoCopySwitch()->isVisible());
    EXPECT_FALSE(p.page.autoCopySwitch()->isChecked());
    EXPECT_TRUE(p.page.notificationSwitch()->isChecked());

    p.page.autoCopySwitch()->click();
    p.page.languageCorrectionSwitch()->click();
    EXPECT_TRUE(p.settings.autoCopyToClipboard());
    // The stored value must match what the settings report after the click, whichever state the
    // switch started in.
    EXPECT_EQ(p.file.stored("ocrUsesLanguageCorrection").toBool(), p.settings.usesLanguageCorrection());
}

TEST(OCRSettingsView, TheLevelFollowsTheStoredTextAndWritesTheChoice)
{
    const struct {
        QString stored;
        int segment;
    } cases[] = {{"fast", 1}, {"accurate", 0}, {"Fast", 0}, {"", 0}};
    for (const auto &c : cases) {
        SettingsFile file;
        file.store()->setValue("ocrRecognitionLevel", c.stored);
        OCRSettings settings(file.settings());
        // An empty language function suffices, since this page never opens the sheet.
        OCRSettingsView page(settings, {});
        EXPECT_EQ(page.levelPicker()->currentIndex(), c.segment) << c.stored.toStdString();
        // The description shows levelDescription(true) only when segment 1 is selected.
        EXPECT_EQ(page.levelDescriptionLabel()->text(), OCRSettingsView::levelDescription(c.segment == 1));
    }
    EXPECT_EQ(OCRSettingsView::levelDescription(true),
        "Quick recognition for large, clear text. May miss small details.");

    OCRPage p;
    EXPECT_EQ(p.page.levelPicker()->segment(0)->text(), "High accuracy");
    EXPECT_EQ(p.page.levelPicker()->segment(1)->text(), "Fast processing");
    // Clicking segment 1 stores the lower-case text "fast" and switches the description.
    p.page.levelPicker()->segment(1)->click();
    EXPECT_EQ(p.file.stored("ocrRecognitionLevel").toString(), "fast");
    EXPECT_EQ(p.page.levelDescriptionLabel()->text(), OCRSettingsView::levelDescription(true));
}

TEST(OCRSettingsView, TheThresholdIsFoldedAwayAndShownAsAWholePercentage)
{
    OCRPage p;
    p.page.show();
    EXPECT_FALSE(p.page.advancedOptions()->isVisible());
    p.page.advancedButton()->click();
    EXPECT_TRUE(p.page.advancedOptions()->isVisible());
    EXPECT_EQ(p.page.thresholdLabel()->text(), "50%");

    QStringList percentages;
    // The slider offers 0.50 to 1.00 in steps of 0.05, eleven values, each printed as a whole
    // percentage.
    for (double value : p.page.thresholdSlider()->offeredValues())
        percentages << OCRSettingsView::thresholdText(value);
    EXPECT_EQ(percentages,
        QStringList({"50%", "55%", "60%", "65%", "70%", "75%", "80%", "85%", "90%", "95%", "100%"}));

    // 0.899 shows as 89%, not 90%, so the fraction is cut off rather than rounded.
    p.settings.setConfidenceThreshold(0.899);
    EXPECT_EQ(p.page.thresholdLabel()->text(), "89%");
    // End moves the slider to its last offered value, and 1.0 is written to the settings.
    QTest::keyClick(p.page.thresholdSlider(), Qt::Key_End);
    EXPECT_EQ(p.settings.confidenceThreshold(), 1.0);
    EXPECT_EQ(p.page.thresholdLabel()->text(), "100%");

    // Made afresh, the page starts folded again.
    OCRSettingsView again(p.settings, {});
    again.show();
    EXPECT_FALSE(again.advancedOptions()->isVisible());
}
