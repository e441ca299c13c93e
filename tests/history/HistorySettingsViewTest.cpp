#include "HistoryTestSupport.h"

#include "history/HistoryCleanupService.h"
#include "history/HistorySettingsView.h"

#include "settings/ExportSettings.h"
#include "settings/Stepper.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

struct Fixture {
    QTemporaryDir dir;
    ExportSettings settings {std::make_unique<QSettings>(dir.filePath("Framelark.conf"), QSettings::IniFormat)};
    HistoryStorageService store {test::storeOptions(test::freshStoreRoot())};
    HistorySettingsView page {settings, store};
};

} // namespace

TEST(HistorySettingsView, TheSwitchTurnsRecordingOnAndOff)
{
    Fixture f;
    EXPECT_TRUE(f.page.historySwitch()->isChecked());
    EXPECT_EQ(f.page.historySwitch()->text(), "Enable Screenshot History");
    f.page.historySwitch()->click();
    EXPECT_FALSE(f.settings.historyEnabled());
    f.settings.setHistoryEnabled(true);
    EXPECT_TRUE(f.page.historySwitch()->isChecked());
}

TEST(HistorySettingsView, TheStepperMovesBySevenDaysAndStopsAtSevenAndNinety)
{
    Fixture f;
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 30 days");
    QList<qint64> up;
    for (int i = 0; i < 10; ++i) {
        f.page.retentionStepper()->upButton()->click();
        up << f.settings.historyRetentionDays();
    }
    EXPECT_EQ(up, QList<qint64>({37, 44, 51, 58, 65, 72, 79, 86, 90, 90}));
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 90 days");

    f.settings.setHistoryRetentionDays(30);
    QList<qint64> down;
    for (int i = 0; i < 6; ++i) {
        f.page.retentionStepper()->downButton()->click();
        down << f.settings.historyRetentionDays();
    }
    EXPECT_EQ(down, QList<qint64>({23, 16, 9, 7, 7, 7}));

    // A value outside the range, written by hand, never shortens the period:
    // one above it stays, and from there the stepper steps back into it.
    f.settings.setHistoryRetentionDays(365);
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 365 days");
    f.page.retentionStepper()->downButton()->click();
    EXPECT_EQ(f.settings.historyRetentionDays(), 90);
    f.settings.setHistoryRetentionDays(3);
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 7 days");
}

// A retention of 0 or less, written into the settings file by hand, keeps
// every capture and says so; it is never read as the shortest period.
TEST(HistorySettingsView, ARetentionOfZeroOrLessKeepsEveryCapture)
{
    for (const char *stored : {"0", "-5"}) {
        SCOPED_TRACE(stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("Framelark.conf");
        test::writeFile(path, QByteArray("[General]\nhistoryRetentionDays=") + stored + "\n");
        ExportSettings settings {std::make_unique<QSettings>(path, QSettings::IniFormat)};
        HistoryStorageService store {test::storeOptions(test::freshStoreRoot())};
        const QDateTime now = QDateTime::currentDateTime();
        for (int daysAgo : {1, 10, 100})
            ASSERT_TRUE(test::runTask(store.addItem(test::testImage(), now.addDays(-daysAgo), CaptureMode::fullscreen(1), {})));

        EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(store, settings.historyRetentionDays()), 0);
        EXPECT_EQ(store.items().size(), 3);
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("historyRetentionDays").toLongLong(), 0);

        HistorySettingsView page {settings, store};
        EXPECT_EQ(page.retentionLabel()->text(), "Keep forever");
        // The stepper leads back to a period, starting from the shortest.
        page.retentionStepper()->downButton()->click();
        EXPECT_EQ(settings.historyRetentionDays(), 0);
        page.retentionStepper()->upButton()->click();
        EXPECT_EQ(settings.historyRetentionDays(), 7);
        EXPECT_EQ(page.retentionLabel()->text(), "Keep for 7 days");
    }
}
