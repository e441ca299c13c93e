#pragma once

#include "scroll/FrameStitcher.h"
#include "support/ScrollCorpus.h"

namespace framelark::test {

// Stitches the frames of one capture of `view` as the capture would, with the
// scroll input seen between them when `inputWatched`, and judges the picture;
// `rowsLost`, when given, takes the rows it is short of the last frame.
inline CorpusVerdict stitchCorpusCapture(
    const ScrollingView &view, const std::vector<CorpusFrame> &frames, bool inputWatched = true, int *rowsLost = nullptr)
{
    FrameStitcher stitcher;
    stitcher.start(view.frame(frames.front().scroll));
    for (size_t i = 1; i < frames.size(); ++i)
        stitcher.add(view.frame(frames[i].scroll), inputWatched ? frames[i].input : ScrollInput {});
    const QImage picture = stitcher.image();
    if (rowsLost)
        *rowsLost = rowsShort(view, picture, frames.front().scroll, frames.back().scroll);
    return judge(view, picture, frames.front().scroll, frames.back().scroll, stitcher.endsShort());
}

} // namespace framelark::test
