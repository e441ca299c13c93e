#include "thumbnail/ThumbnailCoach.h"

#include "platform/SettingsWriter.h"
#include "platform/StoredSetting.h"
#include "thumbnail/ThumbnailLogging.h"

#include <QSettings>

namespace framelark {

namespace {
const StoredSetting completedFirstCapture {"coach.completedFirstCapture", false};
const StoredSetting seenThumbnailTip {"coach.seenThumbnailTip", false};
} // namespace

bool ThumbnailCoach::shouldShowThumbnailTip()
{
    const QSettings store;
    return completedFirstCapture.valueIn(store, lcThumbnail()) && !seenThumbnailTip.valueIn(store, lcThumbnail());
}

void ThumbnailCoach::markFirstCaptureCompleted(SettingsWriter &writer)
{
    if (!completedFirstCapture.applicationValue(lcThumbnail()))
        writer.write({completedFirstCapture.entry(true)});
}

void ThumbnailCoach::markThumbnailTipSeen()
{
    seenThumbnailTip.storeInApplication(true);
}

} // namespace framelark
