/*
 * Tests the general settings page built on the preferences fixture. They check which switches it
 * shows, how each switch writes to the stored export settings or to the fake updater, and how
 * changes made outside the page reach the switches again. Two further tests check the hot-key rows
 * the page lists, and how a key held by another program is marked. Each test builds its own
 * fixture and page, so the tests share no state.
 */
#include "PreferencesFixture.h"

#include "settings/CaptureShortcuts.h"
#include "settings/GeneralSettingsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

namespace {

// Gathers the caption of every check box under the page, in the order findChildren yields them, so
// the whole set of switches can be compared with one list.
QStringList switchTexts(const QWidget &page)
{
    QStringList texts;
    for (const QCheckBox *box : page.findChildren<QCheckBox *>())
        texts << box->text();
    return texts;
}

} // namespace

TEST(GeneralSettingsView, TheNotificationSwitchGovernsTheNotificationsOfSaving)
{
    PreferencesFixture f;
    GeneralSettingsView page(*f.settings, f.updater, f.shortcuts);
    page.show();
    // Only switches with something behind them are shown.
    EXPECT_EQ(switchTexts(page),
        QStringList({"Show notification on save", "Automatically check for updates",
            "Automatically download and install updates"}));

    QCheckBox *notifications = page.showNotificationsSwitch();
    EXPECT_TRUE(notifications->isChecked());
    // The click lands at x=8 and half the height, where the box indicator sits, so it toggles the
    // switch the way a user would. Both the settings object and the file are then read to show the
    // change was written through.
    QTest::mouseClick(notifications, Qt::LeftButton, {}, QPoint(8, notifications->height() / 2));
    EXPECT_FALSE(f.settings->showNotificationOnSave());
    EXPECT_FALSE(f.file.stored("exportShowNotification").toBool());
    // The keys that nothing reads are left as they are.
    EXPECT_FALSE(f.file.storedKeys().contains("showNotifications"));
    EXPECT_FALSE(f.file.storedKeys().contains("playSoundOnCapture"));

    // A change made elsewhere shows at once.
    f.settings->setShowNotificationOnSave(true);
    EXPECT_TRUE(notifications->isChecked());
}

TEST(GeneralSettingsView, EachUpdateSwitchChangesOnlyItsOwnSetting)
{
    PreferencesFixture f;
    // Both automatic behaviours start on, so turning off one can be told apart from turning off
    // both.
    f.updater.automaticallyChecks = true;
    f.updater.automaticallyDownloads = true;
    GeneralSettingsView page(*f.settings, f.updater, f.shortcuts);
    page.show();
    EXPECT_TRUE(page.automaticChecksSwitch()->isChecked());
    EXPECT_TRUE(page.automaticDownloadsSwitch()->isChecked());

    // Turning off checks must leave downloads on and the downloads switch enabled: the two
    // settings are not chained.
    page.automaticChecksSwitch()->click();
    EXPECT_FALSE(f.updater.automaticallyChecks);
    EXPECT_TRUE(f.updater.automaticallyDownloads);
    EXPECT_TRUE(page.automaticDownloadsSwitch()->isEnabled());

    page.automaticDownloadsSwitch()->click();
    EXPECT_FALSE(f.updater.automaticallyDownloads);
    EXPECT_FALSE(f.updater.automaticallyChecks);

    // The updater's setter is used rather than the field, so the page is told of the change; only
    // the checks switch follows, and downloads stays off.
    f.updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(page.automaticChecksSwitch()->isChecked());
    EXPECT_FALSE(page.automaticDownloadsSwitch()->isChecked());
}

TEST(GeneralSettingsView, ListsTheFiveHotKeysWithTheirKeys)
{
    PreferencesFixture f;
    GeneralSettingsView page(*f.settings, f.updater, f.shortcuts);
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>())
        texts << label->text();
    // shortcutRows yields (action, keys) pairs; each half must appear as some label's text, and a
    // failure prints the missing text.
    for (const auto &[action, keys] : GeneralSettingsView::shortcutRows(f.shortcuts)) {
        EXPECT_TRUE(texts.contains(action)) << action.toStdString();
        EXPECT_TRUE(texts.contains(keys)) << keys.toStdString();
    }
    QStringList keys;
    for (const auto &row : GeneralSettingsView::shortcutRows(f.shortcuts))
        keys << row.first + " " + row.second;
    EXPECT_EQ(keys,
        QStringList({"Capture Region Ctrl+Super+4", "Capture Window Ctrl+Super+5", "Capture Fullscreen Ctrl+Super+6",
            "Capture Scroll Ctrl+Super+7", "Capture Text (OCR) Ctrl+Super+8"}));
}

TEST(GeneralSettingsView, marksAKeyHeldByAnotherProgram)
{
    PreferencesFixture f;
    GeneralSettingsView page(*f.settings, f.updater, f.shortcuts);
    // The labels are read afresh on each call, so the lambda sees the texts after every
    // setUnavailable.
    auto shown = [&] {
        QStringList texts;
        for (const QLabel *label : page.findChildren<QLabel *>())
            if (label->text().startsWith("Ctrl+Super+"))
                texts << label->text();
        return texts;
    };
    // Marking key 7 as taken suffixes only the row ending in 7. Clearing the set removes the
    // suffix again, so the labels are updated in place.
    f.shortcuts.setUnavailable({7});
    EXPECT_EQ(shown(),
        QStringList({"Ctrl+Super+4", "Ctrl+Super+5", "Ctrl+Super+6", "Ctrl+Super+7 (in use by another program)",
            "Ctrl+Super+8"}));
    f.shortcuts.setUnavailable({});
    EXPECT_FALSE(shown().join(' ').contains("in use"));
}
