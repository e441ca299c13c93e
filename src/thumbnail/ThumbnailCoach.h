#pragma once

namespace framelark {

class SettingsWriter;

// The first-capture tip under a thumbnail: shown from the second thumbnail
// on (once a first capture has been completed) until the user dismisses it.
// Kept in the user's settings under "coach.completedFirstCapture" and
// "coach.seenThumbnailTip", which the onboarding reads as well.
class ThumbnailCoach
{
public:
    static bool shouldShowThumbnailTip();
    // Returns at once: `writer` stores it (the card that marks it is not on
    // the screen yet, and must not wait for the disk).
    static void markFirstCaptureCompleted(SettingsWriter &writer);
    static void markThumbnailTipSeen();
};

} // namespace framelark
