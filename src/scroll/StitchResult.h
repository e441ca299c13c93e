#pragma once

#include <QImage>
#include <QList>

namespace framelark {

// The stitched picture as the stitching manager reports it.
struct StitchResult {
    // The whole picture, assembled only when stitching stops (null while it
    // runs). Native pixels; its devicePixelRatio is the frames'.
    QImage image;
    // The picture in parts from the top down, when it could not be made in
    // one piece (image then null); they end early when memory ran out even
    // for parts.
    QList<QImage> parts;
    // A small copy of the whole picture for the live preview.
    QImage preview;
    // Frames that went into the picture: 1 for the first, 1 more for each
    // frame that added or cut rows.
    int frameCount = 0;
    // The picture's height in logical pixels.
    double totalHeight = 0;
    // The picture reached its size limit and takes no more frames.
    bool limitReached = false;
    // The last frame could not be joined to the picture's end; the picture
    // waits for the user to scroll back to it.
    bool lost = false;
    // Why: the frame fitted in several places (rows that repeat) and
    // nothing told which; or it fitted nowhere after a scroll too far.
    bool ambiguous = false;
    bool tooFast = false;
    // The picture ends before where the user scrolled to: what came after
    // its last frame could not be joined.
    bool endsShort = false;
    // The picture ends with the region's rows that the frames left out,
    // from a last frame of the whole region.
    bool endsWithRowsBelowFrames = false;

    bool operator==(const StitchResult &) const = default;
};

} // namespace framelark
