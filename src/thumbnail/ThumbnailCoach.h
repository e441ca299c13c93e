#pragma once

namespace framelark {

class SettingsWriter;

// The first-capture tip under a thumbnail: shown from the second thumbnail
// on (once a first capture has been completed) until the user dismisses it.
// Kept in the user's settings under "coach.completedFirstCapture" and
// "coach.seenThumbnailTip", which the onboarding reads as well.
// Each reads and writes the program's settings through `settings`; a mark
// returns at once (the card that marks it must not wait for the disk).
class ThumbnailCoach
{
public:
    static bool shouldShowThumbnailTip(const SettingsWriter &settings);
    static void markFirstCaptureCompleted(SettingsWriter &settings);
    static void markThumbnailTipSeen(SettingsWriter &settings);
};

} // namespace framelark
