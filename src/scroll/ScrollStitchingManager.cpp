/*
 * Runs stitching jobs on a thread pool held to one thread, so the shared FrameStitcher is used by
 * one job at a time, in the order the jobs were posted. Each posting method captures its frame and
 * input by value in a lambda that also holds the stitcher by shared pointer, and returns without
 * waiting. The two queries go through the same queue, so their answer follows every frame posted
 * before them. process() wraps each add or finish and logs what the stitcher's step did.
 */
#include "scroll/ScrollStitchingManager.h"

#include "scroll/FrameStitcher.h"
#include "scroll/ScrollCaptureError.h"
#include "scroll/ScrollLogging.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace framelark {

namespace {

// Native height divided by the device pixel ratio: 3000 rows at ratio 2 give 1500.
double logicalHeight(const FrameStitcher &stitcher)
{
    return stitcher.size().height() / stitcher.devicePixelRatio();
}

// `wholeRegion`: the frame is the whole region, the last one.
void process(FrameStitcher &stitcher, const QImage &frame, const ScrollInput &input, bool wholeRegion = false)
{
    using Outcome = FrameStitcher::Outcome;
    // The height before the step lets the warning below fire only on the frame that crosses the
    // threshold.
    const double before = logicalHeight(stitcher);
    // A whole-region frame goes to finish() and any other frame goes to add(). Both return the
    // step the stitcher took.
    const FrameStitcher::Step step = wholeRegion ? stitcher.finish(frame, input) : stitcher.add(frame, input);
    const double ratio = stitcher.devicePixelRatio();
    // The offset in logical pixels: 240 native rows at ratio 2 log as 120. The cropped and
    // cropTooLarge cases log its negation as the upward amount.
    const double offset = step.offset / ratio;
    const double total = logicalHeight(stitcher);
    // This only logs. The stitcher has already applied the step by the time it is reported here.
    switch (step.outcome) {
    case Outcome::seeded:
    case Outcome::unchanged:
        break;
    case Outcome::notAligned:
        qCDebug(lcStitching, "No offset detected, skipping frame");
        break;
    case Outcome::ambiguous:
        qCDebug(lcStitching, "The frame fits in several places and nothing tells which, skipping frame");
        break;
    case Outcome::appended:
        // Said once, when the picture grows past the height.
        if (total > ScrollStitchingManager::heightWarningThreshold
            && before <= ScrollStitchingManager::heightWarningThreshold)
            qCWarning(lcStitching, "Stitched height exceeds threshold: %fpx", total);
        qCDebug(lcStitching, "Frame added (down): offset=%f, total=%fpx", offset, total);
        break;
    case Outcome::cropped:
        qCDebug(lcStitching, "Frame cropped (up): amount=%f, total=%fpx", -offset, total);
        break;
    case Outcome::cropTooLarge:
        qCDebug(lcStitching, "Upward move of %f exceeds the part that may be cut, skipping frame", -offset);
        break;
    case Outcome::limitReached:
        // Said once, when the picture first meets its limit.
        if (step.offset != 0)
            qCCritical(lcStitching, "%s",
                qUtf8Printable(ScrollCaptureError::memoryPressure(int(total)).description()));
        break;
    }
}

} // namespace

// The pool belongs to this manager. The stitcher is shared with every queued lambda, so it stays
// alive for as long as any job holds it.
ScrollStitchingManager::ScrollStitchingManager(qint64 byteLimit)
    : m_queue(std::make_unique<QThreadPool>())
    , m_stitcher(std::make_shared<FrameStitcher>(byteLimit))
{
    // One thread, so jobs on the shared stitcher never overlap and keep their posting order.
    m_queue->setMaxThreadCount(1);
}

// Takes its byte limit from the stitcher's own memory bound.
ScrollStitchingManager::ScrollStitchingManager()
    : ScrollStitchingManager(FrameStitcher::memoryBound())
{ }

ScrollStitchingManager::~ScrollStitchingManager()
{
    // Waiting jobs are dropped first, so only the running job is waited for.
    m_queue->clear();
    m_queue->waitForDone();
}

// This is queued like any other job, so frames posted earlier are handled before the restart. The
// log line prints at posting time, not when the job runs.
void ScrollStitchingManager::startStitching(const QImage &first)
{
    (void)QtConcurrent::run(m_queue.get(), [stitcher = m_stitcher, first] { stitcher->start(first); });
    // The frame's size in logical pixels, used only for the log line.
    const QSizeF size = first.deviceIndependentSize();
    qCDebug(lcStitching, "Stitching started with initial frame: %fx%f", size.width(), size.height());
}

// Returns at once. The frame's outcome is only logged, and it shows up in the next query.
void ScrollStitchingManager::addFrame(const QImage &frame, const ScrollInput &input)
{
    (void)QtConcurrent::run(
        m_queue.get(), [stitcher = m_stitcher, frame, input] { process(*stitcher, frame, input); });
}

// The flag makes process() call finish() rather than add(). The extra log line reports when the
// region's rows below the frames end the picture.
void ScrollStitchingManager::finishStitching(const QImage &wholeRegion, const ScrollInput &input)
{
    (void)QtConcurrent::run(m_queue.get(), [stitcher = m_stitcher, wholeRegion, input] {
        process(*stitcher, wholeRegion, input, true);
        if (stitcher->endsWithRowsBelowFrames())
            qCDebug(lcStitching, "The region's rows under the frames end the picture: total=%fpx",
                logicalHeight(*stitcher));
    });
}

// Posted behind any frames still queued, so they are processed before the reset runs.
void ScrollStitchingManager::reset()
{
    (void)QtConcurrent::run(m_queue.get(), [stitcher = m_stitcher] { stitcher->reset(); });
    qCDebug(lcStitching, "Stitching manager reset");
}

QCoro::Task<std::optional<StitchResult>> ScrollStitchingManager::getCurrentState()
{
    return query(false);
}

QCoro::Task<std::optional<StitchResult>> ScrollStitchingManager::stopStitching()
{
    return query(true);
}

// The query runs on the same queue as the frames, so it waits for every job posted before it.
// co_await suspends the caller without blocking its thread.
QCoro::Task<std::optional<StitchResult>> ScrollStitchingManager::query(bool whole)
{
    QFuture<std::optional<StitchResult>> answer
        = QtConcurrent::run(m_queue.get(), [stitcher = m_stitcher, whole]() -> std::optional<StitchResult> {
              // An empty stitcher gives no result at all, rather than a zeroed one.
              if (stitcher->isEmpty())
                  return std::nullopt;
              StitchResult result;
              result.preview = stitcher->preview(previewBound);
              // A ratio of 1 makes the preview's logical size equal its pixel size, whatever the
              // frames' ratio.
              result.preview.setDevicePixelRatio(1);
              result.frameCount = stitcher->frameCount();
              result.totalHeight = logicalHeight(*stitcher);
              result.limitReached = stitcher->limitReached();
              result.lost = stitcher->isLost();
              result.ambiguous = stitcher->isAmbiguous();
              // tooFast is only asked of the stitcher for a lost picture that is not ambiguous.
              // Otherwise it stays false.
              result.tooFast = result.lost && !result.ambiguous && stitcher->seemsTooFast();
              result.endsShort = stitcher->endsShort();
              result.endsWithRowsBelowFrames = stitcher->endsWithRowsBelowFrames();
              // Last: a picture too large for one piece empties the stitcher.
              if (whole) {
                  QList<QImage> pieces = stitcher->takePicture();
                  // Exactly one piece goes into image. A list of any other size, empty included,
                  // goes into parts.
                  if (pieces.size() == 1)
                      result.image = pieces.first();
                  else
                      result.parts = std::move(pieces);
              }
              if (whole)
                  qCDebug(lcStitching, "Stitching complete: %ld frames, %fpx height", long(result.frameCount),
                      result.totalHeight);
              return result;
          });
    co_return co_await answer;
}

} // namespace framelark
