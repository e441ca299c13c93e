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
    for (const auto &c : cases) {
        storeCoach(c.completed, c.seen);
        EXPECT_EQ(ThumbnailCoach::shouldShowThumbnailTip(), c.due)
            << c.completed.value_or(-1) << " " << c.seen.value_or(-1);
    }

    SettingsWriter flags(QSettings().fileName(), QSettings().format());
    storeCoach(std::nullopt, std::nullopt);
    ThumbnailCoach::markFirstCaptureCompleted(flags);
    ASSERT_TRUE(flags.flush());
    EXPECT_TRUE(ThumbnailCoach::shouldShowThumbnailTip());
    ThumbnailCoach::markThumbnailTipSeen();
    ThumbnailCoach::markFirstCaptureCompleted(flags);
    ASSERT_TRUE(flags.flush());
    EXPECT_FALSE(ThumbnailCoach::shouldShowThumbnailTip());
    storeCoach(std::nullopt, std::nullopt);
}
