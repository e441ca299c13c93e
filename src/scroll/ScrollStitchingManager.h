#pragma once

#include "platform/ScrollInput.h"
#include "scroll/StitchResult.h"

#include <QImage>
#include <QSize>

#include <qcorotask.h>

#include <memory>
#include <optional>

class QThreadPool;

namespace framelark {

class FrameStitcher;

// Runs the stitching of a scrolling capture on a worker of its own, one job
// at a time in the order they were given, so the main thread never aligns or
// copies pictures. Posting returns at once; the two queries suspend the
// caller until the worker has done everything posted before them.
class ScrollStitchingManager
{
public:
    // Stitched heights above this many logical pixels are logged.
    static constexpr double heightWarningThreshold = 15000.0;
    // The live preview's copy fits in this many pixels.
    static constexpr QSize previewBound {400, 960};

    // `byteLimit`: the largest stitched picture (see FrameStitcher).
    explicit ScrollStitchingManager(qint64 byteLimit);
    ScrollStitchingManager();
    // Waits for the job that runs; drops the ones still waiting.
    ~ScrollStitchingManager();
    ScrollStitchingManager(const ScrollStitchingManager &) = delete;
    ScrollStitchingManager &operator=(const ScrollStitchingManager &) = delete;

    // Starts afresh with the first frame.
    void startStitching(const QImage &first);
    // `input`: what the user did to scroll since the frame before.
    void addFrame(const QImage &frame, const ScrollInput &input = {});
    // The last frame, of the whole region where the frames showed only its
    // top (see FrameStitcher::finish).
    void finishStitching(const QImage &wholeRegion, const ScrollInput &input = {});
    void reset();

    // The stitched state without the whole picture (the preview, the count
    // and the height); none before the first frame.
    QCoro::Task<std::optional<StitchResult>> getCurrentState();
    // The same with the whole picture; nothing is cleared, but for a
    // picture that had to be made in parts.
    QCoro::Task<std::optional<StitchResult>> stopStitching();

private:
    QCoro::Task<std::optional<StitchResult>> query(bool whole);

    std::unique_ptr<QThreadPool> m_queue;
    std::shared_ptr<FrameStitcher> m_stitcher;
};

} // namespace framelark
