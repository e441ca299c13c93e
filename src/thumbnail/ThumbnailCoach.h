#pragma once

namespace framelark {

// The first-capture tip under a thumbnail: shown from the second thumbnail
// on (once a first capture has been completed) until the user dismisses it.
// Kept in the user's settings under "coach.completedFirstCapture" and
// "coach.seenThumbnailTip", which the onboarding reads as well.
class ThumbnailCoach
{
public:
    static bool shouldShowThumbnailTip();
    static void markFirstCaptureCompleted();
    static void markThumbnailTipSeen();
};

} // namespace framelark
