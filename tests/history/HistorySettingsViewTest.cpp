#include "HistoryTestSupport.h"

#include "history/HistorySettingsView.h"

#include "settings/ExportSettings.h"
#include "settings/Stepper.h"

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

    // A value outside the range, written by hand, is taken as the nearest end.
    f.settings.setHistoryRetentionDays(365);
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 90 days");
    f.settings.setHistoryRetentionDays(-5);
    EXPECT_EQ(f.page.retentionLabel()->text(), "Keep for 7 days");
}
