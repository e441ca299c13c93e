/*
 * Tests the whole Preferences window built from the fixture. They check the tab order with and
 * without the pages passed in from outside, and closing by Escape or Ctrl+W. They also compare
 * every tab with golden pictures in light and dark themes, measure the contrast of check boxes and
 * fields against form rows, and check that labels fit at every font size. Pages from outside are
 * passed as factory lambdas, OCR first, then History, and the window calls them to create each
 * page. Tests that switch theme end with Theme::light(), so later tests start light.
 */
#include "PreferencesFixture.h"

#include "history/HistorySettingsView.h"
#include "history/HistoryStorageService.h"
#include "ocr/OCRSettings.h"
#include "settings/ExportSettingsView.h"
#include "settings/LanguagePickerView.h"
#include "settings/OCRSettingsView.h"
#include "settings/SettingsForm.h"
#include "support/FontSizes.h"
#include "support/GoldenPicture.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace framelark;
using namespace framelark::test;

namespace {

// The tab captions in index order.
QStringList tabLabels(const PreferencesView &window)
{
    QStringList labels;
    for (int i = 0; i < window.count(); ++i)
        labels << window.tabText(i);
    return labels;
}

// Text is laid out by the machine's fonts: a few pixels of glyph edges may
// differ.
void expectGolden(const QImage &picture, const QString &name)
{
    // The failure message names the picture, so the golden file that differs can be found.
    EXPECT_TRUE(matchesGolden(picture, QStringLiteral(FRAMELARK_GOLDEN_DIR), name, 2, 400)) << name.toStdString();
}

} // namespace

TEST(PreferencesView, EightTabsInOrder)
{
    PreferencesFixture f;
    // Each factory returns a label with its own text; the OCR tab must hold the first one's page.
    auto window = f.window({[] { return new QLabel("ocr"); }, [] { return new QLabel("history"); }});
    EXPECT_EQ(tabLabels(*window),
        QStringList({"General", "After Capture", "Background", "Editor", "OCR", "Export", "History", "About"}));
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->currentIndex(), 0);
    EXPECT_EQ(window->page("OCR")->property("text").toString(), "ocr");

    // Without the pages from outside their tabs are left out.
    auto bare = f.window();
    EXPECT_EQ(tabLabels(*bare),
        QStringList({"General", "After Capture", "Background", "Editor", "Export", "About"}));
}

// Escape and Ctrl+W close the window from whichever control has the keys,
// the prefix field among them.
TEST(PreferencesView, EscapeAndCtrlWCloseIt)
{
    PreferencesFixture f;
    auto window = f.window();
    const struct {
        const char *name;
        int tab;
        QKeyCombination key;
    } cases[] = {
        {"Escape on General", 0, QKeyCombination(Qt::Key_Escape)},
        {"Ctrl+W on General", 0, QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
        {"Escape in the prefix field", 4, QKeyCombination(Qt::Key_Escape)},
        {"Ctrl+W in the prefix field", 4, QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
    };
    // Each key press hides the window, so every case shows and activates it again first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(windowActive(window.get()));
        window->setCurrentIndex(c.tab);
        // In the bare window, tab 4 is Export, whose line edit takes focus; tab 0 has no line
        // edit, so its tab button takes focus instead.
        if (auto *field = window->currentPage()->findChild<QLineEdit *>())
            field->setFocus();
        else
            window->tabButton(c.tab)->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget(); }));
        // The key goes to whichever widget holds focus, so the shortcut must work from inside a
        // child control.
        QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    }
}

// Every tab, the real pages, on a light and a dark desktop, against golden
// pictures (FRAMELARK_UPDATE_GOLDEN=1 writes them afresh).
TEST(PreferencesView, PicturesOfEveryTabOnALightAndADarkDesktop)
{
    PreferencesFixture f;
    // The history store lives in a temporary folder and is always enabled, so the History page has
    // a real store to show.
    QTemporaryDir historyFolder;
    HistoryStorageService::Options storeOptions;
    storeOptions.rootPath = historyFolder.filePath("Framelark/History");
    storeOptions.historyEnabled = [] { return true; };
    HistoryStorageService store(storeOptions);
    f.pictures.pictures = {{"DP-1", shotPath("missing-wallpaper.png")}};
    f.settings->setDefaultBackgroundType("gradient");
    f.settings->setDefaultFormat(ImageFormat::jpeg);
    // The same folder whichever temporary home the test runs in.
    f.settings->setSaveFolder(QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/Screenshots")));
    f.settings->setDefaultShadowEnabled(true);
    f.settings->setDefaultShadowOpacity(0.35f);
    OCRSettings ocr(f.file.settings());
    ocr.setLanguages({"en-US", "de-DE", "vi-VN"});
    ocr.setShowResultAlert(false);
    for (const bool dark : {false, true}) {
        // The theme is set before the window is built, so every page opens already in it.
        dark ? Theme::dark() : Theme::light();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        auto window = f.window({[&] {
                                    return new OCRSettingsView(
                                        ocr, [] { return QStringList({"en-US", "vi-VN", "de-DE", "fr-FR", "ja-JP"}); });
                                },
            [&] { return new HistorySettingsView(*f.settings, store); }});
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        for (int i = 0; i < window->count(); ++i) {
            window->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // Captions are lower-cased with blanks turned to dashes: "After Capture" in the dark
            // theme gives "preferences-after-capture-dark".
            const QString name = window->tabText(i).toLower().replace(' ', '-');
            const QString picture = QStringLiteral("preferences-%1-%2").arg(name, theme);
            // The Export page previews a file name made from the clock: the
            // picture shows the name of a file saved at a fixed moment.
            if (auto *exportPage = qobject_cast<ExportSettingsView *>(window->page("Export"));
                exportPage && name == "export") {
                const QDateTime moment(QDate(2026, 3, 11), QTime(12, 0));
                exportPage->previewLabel()->setText(
                    QStringLiteral("Preview: %1").arg(f.settings->generateFilename(std::nullopt, moment)));
            }
            expectGolden(window->grab().toImage(), picture);
        }
        // The text-recognition page's folded options and its language sheet.
        auto *page = qobject_cast<OCRSettingsView *>(window->page("OCR"));
        ASSERT_NE(page, nullptr);
        // In the full window, index 4 is the OCR tab.
        window->setCurrentIndex(4);
        page->advancedButton()->click();
        QCoreApplication::processEvents();
        // Scrolling to the bottom brings the unfolded options into the picture.
        QScrollBar *scroll = page->findChild<QScrollArea *>()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        expectGolden(window->grab().toImage(), QStringLiteral("preferences-ocr-advanced-%1").arg(theme));
        page->languagePicker()->showPicker();
        LanguageSelectionSheet *sheet = page->languagePicker()->picker();
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        QCoreApplication::processEvents();
        expectGolden(sheet->grab().toImage(), QStringLiteral("preferences-ocr-languages-%1").arg(theme));
        // The sheet is closed before the next theme builds a new window.
        sheet->reject();
    }
    Theme::light();
}

// A check box, ticked or not, and an empty text field on a form's rows show
// their box against the row: on a light and a dark desktop, and on a page
// left open while the desktop turned dark.
TEST(PreferencesView, BoxesAndFieldsStandOutFromTheirRow)
{
    // The form holds two check boxes, one ticked, and a 160-pixel-wide field in one section.
    // finish() is called after the rows are added, and the form is then sized and shown.
    struct Form {
        SettingsForm form;
        FormSection *section = form.addSection(QStringLiteral("Section"));
        QCheckBox *unticked = new QCheckBox(QStringLiteral("Unticked"));
        QCheckBox *ticked = new QCheckBox(QStringLiteral("Ticked"));
        QLineEdit *field = new QLineEdit;
        Form()
        {
            section->addRow(unticked);
            section->addRow(ticked);
            section->addRow(QStringLiteral("Field"), field);
            ticked->setChecked(true);
            field->setMinimumWidth(160);
            form.finish();
            form.resize(420, 260);
            form.show();
        }
    };
    // How many pixels of the box differ clearly from the row beside it; at
    // least half its edge must, or the box cannot be told from the row.
    const auto expectShown = [](Form &f, const std::string &when) {
        ASSERT_TRUE(windowExposed(&f.form)) << when;
        QCoreApplication::processEvents();
        const QImage picture = f.section->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QWidget *control : {static_cast<QWidget *>(f.unticked), static_cast<QWidget *>(f.ticked),
                 static_cast<QWidget *>(f.field)}) {
            QRect box = control->rect();
            if (auto *check = qobject_cast<QCheckBox *>(control)) {
                QStyleOptionButton option;
                option.initFrom(check);
                // For a check box, only its indicator is measured, not the caption beside it.
                box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
            }
            // The rectangle is moved into section coordinates, because the picture is grabbed from
            // the section.
            box.translate(control->mapTo(f.section, QPoint(0, 0)));
            // The row colour is sampled 8 pixels from the section's right edge, at the box's
            // vertical centre.
            const QRgb row = picture.pixel(f.section->width() - 8, box.center().y());
            int differing = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    const int d = std::max({std::abs(qRed(p) - qRed(row)), std::abs(qGreen(p) - qGreen(row)),
                        std::abs(qBlue(p) - qBlue(row))});
                    // A pixel counts when any one channel differs from the row by more than 16.
                    differing += d > 16 ? 1 : 0;
                }
            // For example, a 16 by 16 indicator needs at least 32 of its 256 pixels to differ.
            EXPECT_GE(differing, box.width() + box.height())
                << when << ", " << control->metaObject()->className() << " "
                << (qobject_cast<QCheckBox *>(control) ? qobject_cast<QCheckBox *>(control)->text().toStdString()
                                                        : std::string("field"))
                << ": " << differing << " of " << box.width() * box.height() << " pixels apart from the row";
        }
    };
    for (const bool dark : {false, true}) {
        dark ? Theme::dark() : Theme::light();
        Form f;
        expectShown(f, dark ? "dark" : "light");
    }
    Theme::light();
    // The same form stays open across the theme change, to check that it restyles while shown.
    Form open;
    expectShown(open, "light, before the switch");
    Theme::dark();
    expectShown(open, "turned dark while open");
    Theme::light();
}

// Every tab's texts read whole at the user's font size, large ones
// included: a label that keeps to one line gets its text's width, one that
// wraps its lines' height, and none runs past the window's side.
TEST(PreferencesView, EveryTabShowsItsTextsWholeInALargeFont)
{
    // The body runs once per font size, with a fresh fixture, store and window each time.
    forEachFontSize([&](double) {
        PreferencesFixture f;
        QTemporaryDir historyFolder;
        HistoryStorageService::Options storeOptions;
        storeOptions.rootPath = historyFolder.filePath("Framelark/History");
        storeOptions.historyEnabled = [] { return true; };
        HistoryStorageService store(storeOptions);
        OCRSettings ocr(f.file.settings());
        auto window = f.window({[&] {
                                    return new OCRSettingsView(ocr, [] { return QStringList({"en-US", "vi-VN"}); });
                                },
            [&] { return new HistorySettingsView(*f.settings, store); }});
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        for (int i = 0; i < window->count(); ++i) {
            SCOPED_TRACE(window->tabText(i).toStdString());
            window->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // Pending layout requests are handled first, so the label sizes match the newly shown
            // tab.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (const QLabel *label : window->currentPage()->findChildren<QLabel *>()) {
                // Labels hidden within the window, and those without text, are skipped.
                if (!label->isVisibleTo(window.get()) || label->text().isEmpty())
                    continue;
                const std::string text = label->text().toStdString();
                if (label->wordWrap()) {
                    // A wrapping label must be at least as tall as its text needs at its current
                    // width.
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text;
                } else {
                    EXPECT_GE(label->width(), label->minimumSizeHint().width()) << text;
                }
                // The label's right edge is mapped into window coordinates and must not pass the
                // window's width.
                const int right = label->mapTo(window.get(), QPoint(label->width(), 0)).x();
                EXPECT_LE(right, window->width()) << text;
            }
        }
    });
}
