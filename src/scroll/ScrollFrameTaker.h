#pragma once

#include "core/Geometry.h"
#include "platform/PlatformIds.h"
#include "platform/ScrollInput.h"
#include "platform/Screens.h"
#include "scroll/StitchResult.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <qcorotask.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace framelark {

class ScrollStitchingManager;

// Takes a scrolling capture's frames on a thread of its own: the timer, the
// grabs, the comparisons that tell a frame the window has finished drawing,
// the reads of the scroll input and the hand-over of each frame to the
// stitcher all happen there, so a main thread busy drawing or waiting for a
// core never holds a frame back. Lives on that thread; the calls below may
// come from any thread and do their work there, in the order they came. What
// a tick made of its frame is handed to `ticked`, on the thread that made
// the taker.
class ScrollFrameTaker : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        // The pixels of `screen` in `pixels` (native, from the screen's
        // top-left corner) and no others, taken on the taker's thread.
        std::function<QCoro::Task<QImage>(const ScreenInfo &screen, QRect pixels)> captureDisplay;
        // Started, read and stopped on the taker's thread.
        ScrollInputWatch *input = nullptr;
        std::chrono::milliseconds captureInterval {250};
        std::chrono::milliseconds settleTime {40};
        // Reads the stitched picture after a frame; called on the taker's
        // thread.
        std::function<QCoro::Task<std::optional<StitchResult>>(ScrollStitchingManager &)> readStitch;
        ScrollStitchingManager *stitching = nullptr;
    };

    // The frames of one capture.
    struct Capture {
        quint64 session = 0;
        // None when the display is gone: every grab fails.
        std::optional<ScreenInfo> screen;
        // The part of the region the frames are taken from, global logical.
        Rect grabbed;
    };

    // What one tick made of its frame.
    struct Tick {
        enum class Outcome {
            // No capture runs, or a frame was still on its way.
            skipped,
            // The frame could not be taken (`error` says why).
            failed,
            // The frame came after its capture ended.
            dropped,
            // The frame is with the stitcher, but reading the picture back
            // failed (`error` says why).
            unread,
            read,
            // The frame is with the stitcher; what became of it comes as a
            // tick of its own.
            joining,
        };
        quint64 session = 0;
        Outcome outcome = Outcome::skipped;
        QString error;
        std::optional<StitchResult> stitched;
    };

    // `ticked` is called with each tick the timer started, on the calling
    // thread's event loop, through `receiver`.
    ScrollFrameTaker(Setup setup, QObject *receiver, std::function<void(const Tick &)> ticked);
    ~ScrollFrameTaker() override;

    // Starts a capture with its first frame, cut from `frozenScreen` when
    // there is one, else taken once the window is still; the stitcher starts
    // with it. Fails as the grab does. The timer starts only with resume().
    QFuture<QImage> begin(Capture capture, QImage frozenScreen);
    // Starts watching the input over `inputArea` (the X screen's pixels),
    // from the first frame on, and the timer, while `session` runs.
    void resume(quint64 session, QRect inputArea);
    // Ends the frames of `session`'s capture: the timer stops, a frame on its
    // way is dropped, the input is no longer watched; with `discard`, the
    // stitcher forgets the picture too. Gives the input the last frame does
    // not show (a failed frame's, and what came since).
    QFuture<ScrollInput> end(quint64 session, bool discard = false);
    // A frame of `part` of the region (global logical), taken at once.
    QFuture<QImage> grabPart(Capture capture, Rect part);
    // One tick now, as the timer's; its tick is given here, not to `ticked`.
    QFuture<Tick> tickNow();
    // A frame is being taken.
    bool isFrameInFlight() const { return m_tickSession.load() != 0; }
    // Ends the taker's thread once the work on it has ended: the timer
    // stops, and the grabber goes on that thread, where it was made.
    void close();

    // Where a region lies in a picture of its screen, and the frame cut from
    // there; throws CaptureError as a region capture's crop does.
    static QImage cut(const QImage &screenPicture, Rect part, const std::optional<ScreenInfo> &screen);

private:
    // With `pipelined`, the tick ends once its frame is with the stitcher,
    // and the tick that says what became of it is handed to `ticked` once
    // joined.
    QCoro::Task<Tick> tick(bool pipelined);
    // The stitched picture read back after a frame `done` handed over.
    QCoro::Task<Tick> readJoined(Tick done);
    // The timer's tick, or the next one owed, once the frame on its way is
    // taken.
    void timedTick();
    // A fresh picture of `part` of the region, read alone from the screen.
    QCoro::Task<QImage> grab(Capture capture, Rect part);
    QCoro::Task<QImage> captureCurrentFrame();
    // A frame the window has stopped drawing (see ScrollCaptureService).
    QCoro::Task<QImage> captureSettledFrame(ScrollInput &input);
    // Runs `work` on the taker's thread and hands its result to the future.
    template<typename T> QFuture<T> onThread(std::function<QCoro::Task<T>()> work);
    // Work on the thread ended: the thread ends too once closed and idle.
    void workEnded();

    Setup m_setup;
    QObject *m_receiver;
    std::function<void(const Tick &)> m_ticked;
    // Made on the taker's thread, at the first capture.
    QTimer *m_timer = nullptr;
    Capture m_capture;
    // Frames are taken for m_capture: from begin() to end().
    bool m_running = false;
    // Tasks under way on the thread; the thread ends only once none is.
    int m_working = 0;
    bool m_closing = false;
    // The session whose tick is in flight; 0 when none is.
    std::atomic<quint64> m_tickSession = 0;
    // The timer went off while a frame was on its way.
    bool m_tickOwed = false;
    // Ends once the last frame handed over is joined and its tick handed on.
    QFuture<void> m_joining;
    // The last frame taken: a scroll shows once the window no longer looks
    // like it.
    QImage m_lastFrame;
    // Input seen while a frame was taken that failed: the next frame shows
    // it.
    ScrollInput m_carriedInput;
};

} // namespace framelark
