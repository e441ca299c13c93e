/*
 * Reads two boolean settings that default to false. The tip shows only when the first-capture flag
 * is set and the seen flag is not. Marking the first capture writes only when the flag is unset;
 * marking the tip seen always writes.
 */
#include "thumbnail/ThumbnailCoach.h"

#include "platform/SettingsWriter.h"
#include "platform/StoredSetting.h"
#include "thumbnail/ThumbnailLogging.h"

namespace framelark {

namespace {
const StoredSetting completedFirstCapture {"coach.completedFirstCapture", false};
const StoredSetting seenThumbnailTip {"coach.seenThumbnailTip", false};
} // namespace

bool ThumbnailCoach::shouldShowThumbnailTip(const SettingsWriter &settings)
{
    return completedFirstCapture.valueIn(settings, lcThumbnail()) && !seenThumbnailTip.valueIn(settings, lcThumbnail());
}

void ThumbnailCoach::markFirstCaptureCompleted(SettingsWriter &settings)
{
    // Checking first avoids rewriting the setting on every capture after the first.
    if (!completedFirstCapture.valueIn(settings, lcThumbnail()))
        completedFirstCapture.storeIn(settings, true);
}

void ThumbnailCoach::markThumbnailTipSeen(SettingsWriter &settings)
{
    seenThumbnailTip.storeIn(settings, true);
}

} // namespace framelark
