/*
 * Tests when ThumbnailCoach says the thumbnail tip is due, based on two settings keys read through
 * a SettingsWriter. storeCoach clears both keys and then writes only the values given, so nullopt
 * means the key is absent.
 */
#include "thumbnail/ThumbnailCoach.h"

#include "platform/SettingsWriter.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;

namespace {

void storeCoach(std::optional<bool> completedFirstCapture, std::optional<bool> seenTip)
{
    QSettings settings;
    settings.remove("coach.completedFirstCapture");
    settings.remove("coach.seenThumbnailTip");
    if (completedFirstCapture)
        settings.setValue("coach.completedFirstCapture", *completedFirstCapture);
    if (seenTip)
        settings.setValue("coach.seenThumbnailTip", *seenTip);
}

} // namespace

TEST(ThumbnailCoach, TheTipIsDueAfterTheFirstCaptureUntilItWasSeen)
{
    const struct {
        std::optional<bool> completed;
        std::optional<bool> seen;
        bool due;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {true, std::nullopt, true},
        {true, false, true},
        {true, true, false},
        {false, true, false},
        {std::nullopt, true, false},
    };
    // Opens the same settings file and format that storeCoach writes through QSettings.
    SettingsWriter flags(QSettings().fileName(), QSettings().format());
    for (const auto &c : cases) {
        storeCoach(c.completed, c.seen);
        EXPECT_EQ(ThumbnailCoach::shouldShowThumbnailTip(flags), c.due)
            << c.completed.value_or(-1) << " " << c.seen.value_or(-1);
    }

    // A mark counts at once, and reaches the file in its own time.
    storeCoach(std::nullopt, std::nullopt);
    // A mark counts for the next query before any flush.
    ThumbnailCoach::markFirstCaptureCompleted(flags);
    EXPECT_TRUE(ThumbnailCoach::shouldShowThumbnailTip(flags));
    ThumbnailCoach::markThumbnailTipSeen(flags);
    // Marking the first capture again does not bring back a tip already seen.
    ThumbnailCoach::markFirstCaptureCompleted(flags);
    EXPECT_FALSE(ThumbnailCoach::shouldShowThumbnailTip(flags));
    // After flush, a fresh QSettings reads both marks from the file.
    ASSERT_TRUE(flags.flush());
    EXPECT_TRUE(QSettings().value("coach.completedFirstCapture").toBool());
    EXPECT_TRUE(QSettings().value("coach.seenThumbnailTip").toBool());
    // Clears both keys so no stored flags outlast the test.
    storeCoach(std::nullopt, std::nullopt);
}
