/*
 * Checks that UnavailableUpdater never offers an update check yet still keeps its two automatic
 * settings through SettingsWriter, in the program's usual settings file, so that a later instance
 * reads them back.
 */
#include "platform/UnavailableUpdater.h"

#include "platform/SettingsWriter.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace framelark;

TEST(UnavailableUpdaterTest, KeepsBothAutomaticSettingsInTheSettingsFile)
{
    // Starts from empty settings so both defaults read as false.
    QSettings().clear();
    {
        SettingsWriter settings(QSettings().fileName(), QSettings().format());
        UnavailableUpdater updater(settings);
        EXPECT_FALSE(updater.canCheckForUpdates());
        EXPECT_FALSE(updater.automaticallyChecksForUpdates());
        EXPECT_FALSE(updater.automaticallyDownloadsUpdates());

        QSignalSpy checks(&updater, &Updater::automaticallyChecksForUpdatesChanged);
        QSignalSpy downloads(&updater, &Updater::automaticallyDownloadsUpdatesChanged);
        updater.setAutomaticallyChecksForUpdates(true);
        // The same value set twice emits the change signal once, and changing the check setting
        // leaves the download setting alone.
        updater.setAutomaticallyChecksForUpdates(true);
        EXPECT_EQ(checks.count(), 1);
        EXPECT_EQ(downloads.count(), 0);
        EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
    }
    // Another run of the program finds the choice; the file is the one the
    // other settings live in.
    EXPECT_TRUE(QSettings().value("updateAutomaticallyChecks").toBool());
    EXPECT_TRUE(QSettings().fileName().endsWith("Framelark/Framelark.conf"));
    // A new writer on the same file stands for the next run of the program.
    SettingsWriter settings(QSettings().fileName(), QSettings().format());
    UnavailableUpdater next(settings);
    EXPECT_TRUE(next.automaticallyChecksForUpdates());
    next.setAutomaticallyDownloadsUpdates(true);
    next.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(next.automaticallyChecksForUpdates());
    // Flushing makes both new values visible to a plain QSettings read.
    ASSERT_TRUE(settings.flush());
    EXPECT_FALSE(QSettings().value("updateAutomaticallyChecks").toBool());
    EXPECT_TRUE(QSettings().value("updateAutomaticallyDownloads").toBool());
    QSettings().clear();
}
