#include "thumbnail/ThumbnailCoach.h"

#include "platform/SettingsWriter.h"

#include <QSettings>

namespace framelark {

namespace {
const QString completedFirstCapture = QStringLiteral("coach.completedFirstCapture");
const QString seenThumbnailTip = QStringLiteral("coach.seenThumbnailTip");
} // namespace

bool ThumbnailCoach::shouldShowThumbnailTip()
{
    const QSettings settings;
    return settings.value(completedFirstCapture, false).toBool() && !settings.value(seenThumbnailTip, false).toBool();
}

void ThumbnailCoach::markFirstCaptureCompleted()
{
    if (!QSettings().value(completedFirstCapture, false).toBool())
        SettingsWriter::application().write({{completedFirstCapture, true}});
}

void ThumbnailCoach::markThumbnailTipSeen()
{
    QSettings().setValue(seenThumbnailTip, true);
}

} // namespace framelark
