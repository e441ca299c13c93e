#pragma once

#include <QImage>

namespace framelark {

// The stitched picture as the stitching manager reports it.
struct StitchResult {
    // The whole picture, assembled only when stitching stops (null while it
    // runs). Native pixels; its devicePixelRatio is the frames'.
    QImage image;
    // A small copy of the whole picture for the live preview.
    QImage preview;
    // Frames that went into the picture: 1 for the first, 1 more for each
    // frame that added or cut rows.
    int frameCount = 0;
    // The picture's height in logical pixels.
    double totalHeight = 0;
    // The picture reached its size limit and takes no more frames.
    bool limitReached = false;
    // The last frame shared nothing with the picture's end (the user
    // scrolled too fast); the picture waits for the user to scroll back.
    bool lost = false;

    bool operator==(const StitchResult &) const = default;
};

} // namespace framelark
