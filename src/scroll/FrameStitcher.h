#pragma once

#include "imaging/ImageRegistration.h"
#include "platform/ScrollInput.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>
#include <utility>
#include <vector>

namespace framelark {

// Joins pictures of one scrolling area, taken while its content scrolls, into
// one tall picture: each frame is aligned with the frame before it; new rows
// that scrolled in at the bottom are added, and rows are cut off the bottom
// when the user scrolls back up. A fixed footer stays at the bottom, once; a
// fixed header stays at the top, once. Columns beside the content that do
// not move with it (a sidebar, a scroll bar) show the first frame's once;
// below it, each such column is its own background colour.
//
// A frame is joined only where it is the one placement that fits. Where the
// content repeats and several fit, the scroll input seen since the frame
// before decides, through the steps a wheel click or a key was measured to
// move in this capture; where nothing decides, the frame is left out.
//
// The picture is kept as strips, so adding a frame copies only its new rows,
// and it stops growing at a size limit. Not thread-safe: the stitching
// manager runs it on its worker.
class FrameStitcher
{
public:
    enum class Outcome {
        // The first frame, or a frame that met an empty stitcher.
        seeded,
        // Rows were added at the bottom.
        appended,
        // Rows were cut off the bottom.
        cropped,
        // The content did not move (or moved less than the noise floor).
        unchanged,
        // The frame shares nothing that shows where it belongs with the last
        // frame taken in (the user scrolled too fast): it is left out, and
        // later frames are aligned with that last frame until one fits,
        // so a gap is never stitched over.
        notAligned,
        // The frame fits in several places (the content repeats, or shows
        // nothing) and neither the scroll input nor the steps measured so
        // far tell which: it is left out as an unaligned frame is.
        ambiguous,
        // The user scrolled up by more than most of the picture.
        cropTooLarge,
        // The picture is at its size limit; the frame was left out.
        limitReached,
    };

    struct Step {
        Outcome outcome = Outcome::unchanged;
        // Rows the content moved up since the frame before (negative: down).
        int offset = 0;
        bool operator==(const Step &) const = default;
    };

    // Moves below this many pixels are taken for jitter.
    static constexpr int noiseThresholdPixels = 5;
    // One frame may cut at most this share of the picture.
    static constexpr double maxCropRatio = 0.8;

    // The largest picture a capture may grow to, in bytes: a sixteenth of the
    // machine's memory, at most 512 MiB. The finished picture is copied a few
    // times on its way (encoding, history, clipboard), so a capture must
    // leave room for those.
    static qint64 memoryBound();

    explicit FrameStitcher(qint64 byteLimit = memoryBound());

    // Starts afresh with `first`; the frame count becomes 1.
    void start(const QImage &first);
    // Adds the next frame, with the scroll input seen since the frame
    // before; on an empty stitcher the frame seeds it and the frame count
    // stays.
    Step add(const QImage &frame, const ScrollInput &input = {});
    // Ends the picture with a frame of the whole region, of which the
    // frames so far showed only the top (something of ours stood over the
    // rest): its top is joined as a frame is, with `input`, and where it then
    // shows the page as the picture ends it, the rows below end the picture,
    // as they stand under the page's last rows. Any later frame is joined
    // as before, without them.
    Step finish(const QImage &wholeRegion, const ScrollInput &input = {});
    // The picture ends with the rows under the frames that `finish` gave.
    bool endsWithRowsBelowFrames() const { return m_rowsBelowFrames > 0; }
    // Forgets everything; the frame count becomes 0.
    void reset();

    bool isEmpty() const { return m_reference.isNull(); }
    int frameCount() const { return m_frameCount; }
    // The picture's size in native pixels, and their ratio to logical ones.
    QSize size() const { return {m_reference.width(), m_committedRows + m_tail.height()}; }
    double devicePixelRatio() const { return m_reference.devicePixelRatio(); }
    bool limitReached() const { return m_limitReached; }
    // The last frame could not be aligned: the picture waits for the user
    // to scroll back to where it ends.
    bool isLost() const { return m_lost; }
    // Why, while lost: no placement fitted, or several did.
    bool isAmbiguous() const { return m_lost && m_ambiguous; }
    // While lost with no placement: the input that lost it, or one step of
    // input since, scrolled further than a frame's height, or cannot tell.
    // Slow steps that add up while the picture waits never make it so.
    bool seemsTooFast() const { return m_lost && m_tooFast; }
    // Lost: the last frames stopped fitting the picture's end, whatever
    // moved the page (a key or a drag the input watch did not see counts
    // too), so the picture ends short of what the window shows.
    bool endsShort() const { return m_lost; }

    // The whole picture in one piece; null when empty or when the memory for
    // it cannot be had.
    QImage image() const;
    // The whole picture, in one piece when its memory can be had, else in
    // parts from the top down, each as tall as memory allows: the rows are
    // moved out of the stitcher into them, which leaves it empty. Where even
    // a part of a few hundred rows cannot be had, the rows left come as they
    // are kept, a part for each frame's rows; the parts end early only where
    // not even that can be had.
    QList<QImage> takePicture();
    // The whole picture scaled down (never up) to fit `bound` pixels, each
    // pixel the mean of four samples of the area it covers: the cost follows
    // the bound, not the picture's height.
    QImage preview(QSize bound) const;

private:
    struct Strip {
        QImage rows;
        // Rows in use from the top of `rows`; cutting rows lowers this.
        int used = 0;
    };

    void seed(const QImage &frame);
    // Aligns a frame (32-bit) with the reference and takes in what it adds.
    Step take(const QImage &next);
    // Where a frame goes, and whether what the user did chose it rather
    // than the pictures alone.
    struct Choice {
        VerticalAlignment alignment;
        bool byInput = false;
        // Where it stands measures the steps fitted: the pictures placed it
        // alone, or chose it of the few rows the fitted steps allow.
        bool measures = false;
    };
    // Of the placements of a frame that differs from the reference in
    // `changed`, the one to join it at; none where nothing tells which.
    // `edgeChanged`: rows at the top or the bottom of the page changed.
    std::optional<Choice> choose(const QImage &reference, const QImage &compared,
        const std::vector<Placement> &placements, QRect changed, bool edgeChanged) const;
    // Whether rows at the top or the bottom of the page, inside the
    // window's own header and footer, differ beyond a spot between the
    // pictures, past the blank rows at its edge.
    bool pageEdgeChanged(const QImage &reference, const QImage &compared) const;
    // Whether `area` lies in the window's own header or footer, of a frame
    // `height` rows tall.
    bool inWindowFrame(QRect area, int height) const;
    // The placement the input makes of a frame that is the same as the
    // reference where the user scrolled.
    // `undecided`: it fits at several of the few rows the input may come
    // to, and nothing tells which.
    std::optional<VerticalAlignment> placeSameFrames(
        const std::vector<Placement> &placements, QRect changed, bool &undecided) const;
    // Of several placements, or of ones that prove nothing, the one the
    // input or the steps taken so far point at.
    std::optional<VerticalAlignment> decideByInput(const QImage &reference, const QImage &compared,
        const std::vector<Placement> &placements, QRect changed, bool edgeChanged) const;
    // Whether a move the input places leaves out rows beyond the window's
    // own header and footer that changed where they are.
    bool leavesOutChangedRows(
        const QImage &reference, const QImage &compared, const VerticalAlignment &alignment) const;
    // The chosen placement with what stays around the page as the last frame
    // placed alone showed it, and beside the part that moves.
    VerticalAlignment withStayingSides(const Choice &choice, int width) const;
    // Takes in `next` at `alignment`: adds the rows it brings, cuts the ones
    // it took back. `placedAlone`: the pictures alone placed it, and it
    // tells how far the input moves. `measures`: see Choice.
    Step join(const QImage &next, const VerticalAlignment &alignment, bool placedAlone, bool measures);
    // The user scrolled since the reference, by steps that move the page.
    bool scrolledBySteps() const;
    // Where the kept frame that fitted nowhere fits `next`: what of the two
    // does not move with the content (a bar that appeared, a sidebar that
    // stuck and changed its look) is left out, the kept frame is tried
    // against the reference again and, when it fits, `next` after it.
    Step takeThroughKept(const QImage &next);
    // The offset the input since the reference makes, through the steps
    // measured so far: 0 when input is watched and none came; none when it
    // is not watched, a step is not known yet, or the frame may not show
    // all of it.
    std::optional<int> expectedOffset() const { return expectedOffset(m_input); }
    std::optional<int> expectedOffset(const ScrollInput &input) const;
    // Whether `input` scrolled further than a frame's height, or cannot tell.
    bool tooFast(const ScrollInput &input) const;
    // Learns how far a click or a key moves from an offset found alone.
    void measure(int offset);
    void cut(int rows);
    // Rows `from` to `to` of `frame`, but for the columns `alignment` says
    // stayed, which are filled with their colour.
    void appendRows(const QImage &frame, int from, int to, const VerticalAlignment &alignment = {});
    void setTail(const QImage &frame, int rows);
    // Reads rows of the whole picture from the top down.
    class RowCursor
    {
    public:
        explicit RowCursor(const FrameStitcher &stitcher)
            : m_stitcher(stitcher)
        { }
        // `y` never less than at the call before.
        const uchar *row(int y);

    private:
        const FrameStitcher &m_stitcher;
        int m_strip = 0;
        int m_top = 0;
    };

    qint64 m_byteLimit;
    QList<Strip> m_strips;
    int m_committedRows = 0;
    // The last aligned frame's fixed footer: below the committed rows, and
    // replaced by each later frame's footer.
    QImage m_tail;
    // The frame the next one is aligned with: the last one the picture
    // agrees with.
    QImage m_reference;
    int m_frameCount = 0;
    // Rows at the picture's end that only a frame of the whole region
    // showed; they are no part of the frames' footer.
    int m_rowsBelowFrames = 0;
    bool m_limitReached = false;
    bool m_lost = false;
    bool m_ambiguous = false;
    bool m_tooFast = false;
    // The input seen since the reference was taken in.
    ScrollInput m_input;
    // A frame moved with no input seen since the last frame the pictures
    // placed alone: what the watch counts tells nothing until the next.
    bool m_moveUnseen = false;
    // Rows one wheel click, Page Down or arrow key moves, from the frames
    // the pictures placed alone. A program may take keys pressed during a
    // glide as one, or show a key only after the frame that counted it: a
    // step places frames once seen twice alike, one of them after a single
    // click or key or after another count, and where the page stood bears
    // it out (see StepFit); a step that ever disagrees varies, and places
    // nothing for the rest of the capture.
    struct StepMeasure {
        std::optional<int> step;
        int firstCount = 0;
        int agreeing = 0;
        // Seen after one click or key, or after two counts.
        bool linear = false;
        bool varies = false;

        std::optional<int> known() const;
        // `offset` rows after `count` of them.
        void see(int count, int offset);
    };
    StepMeasure m_wheelStep;
    StepMeasure m_pageStep;
    StepMeasure m_lineStep;
    // A program whose step is a whole number of rows and a fraction (a
    // viewer's click of 89.33 rows) shows the page at the row its position
    // rounds to: one click moves 89 rows, another 90, and the whole-row
    // step varies. Where the page stood after so many steps of one kind,
    // counted from the capture's start, in the frames the pictures placed
    // alone, tells both the step and where the count began, and so the row
    // or two the page may stand at after the next steps.
    struct StepFit {
        // Steps counted and the rows the page stood below the first frame.
        std::vector<std::pair<int, int>> seen;
        // No one step fitted all that was seen: it tells nothing for the
        // rest of the capture.
        bool off = false;
        // Seen after a single step, or after two counts: as for a step
        // measured whole, keys a program took as one never pass for one.
        bool linear = false;
        int firstCount = 0;

        void see(int count, int position);
        // The fewest and most rows the page may stand at after `count`
        // steps; none while what was seen does not bound them.
        std::optional<std::pair<int, int>> at(int count) const;
        // Whether what was seen bears out a step measured whole: it spans
        // steps enough for a fraction of a third of a row to have shown,
        // and, where `row` is given, puts the page there after `count`
        // steps. A whole step seen over fewer may be a step and a fraction.
        bool bearsOut(int count, std::optional<int> row) const;
    };
    // Where the reference stands, and the steps counted up to it.
    struct Counted {
        int position = 0;
        int wheelClicks = 0;
        int pageKeys = 0;
        int lineKeys = 0;
        StepFit wheel;
        StepFit page;
        StepFit line;
    };
    Counted m_counted;
    // Takes the input of a frame joined at `offset` into the count: only
    // where it `measures` the steps (see Choice), and it shows all of the
    // input, is where it stands seen by the fits.
    void count(int offset, bool measures, bool movedUnseen);
    // Every kind of step in `input` was measured whole.
    bool byWholeSteps(const ScrollInput &input) const;
    // The offsets the input since the reference may make, through the
    // steps measured whole or fitted: one, or a few rows side by side.
    std::optional<std::pair<int, int>> expectedRange() const;
    // The same through the fitted steps alone.
    std::optional<std::pair<int, int>> fittedRange(const ScrollInput &input) const;
    // Where a spot was seen to change while nothing moved (a caret that
    // blinks): its columns are left out when frames are placed.
    QRect m_blinking;
    // The last frame that fitted nowhere against the reference, and the
    // input from the reference up to it: a later frame may tell what in it
    // stays, and it is tried again without that.
    struct Kept {
        QImage frame;
        ScrollInput input;
    };
    std::optional<Kept> m_kept;
    // While it is tried again, the part of the frames that moves with the
    // content; the rest is left out of the comparison and stays.
    QRect m_movingPart;
    // What the last frame joined on its own (not by the input) left out as
    // staying around the page.
    std::optional<VerticalAlignment> m_joinedFrame;
    // The fewest rows at the top and the bottom that any frame joined on
    // its own left out: the window's own header and footer.
    int m_windowHeader = 0;
    int m_windowFooter = 0;
    // The colours the columns that stay are filled with, found when each
    // first stays, and whether it is found (a column that moves again loses
    // it).
    std::vector<QRgb> m_fill;
    std::vector<bool> m_hasFill;
    // The picture as it was before the last frame taken in, while no frame
    // after it has agreed with the rows it brought: a frame grabbed before
    // its window drew the rows that scrolled in shows old ones there, and
    // only the next frame finds out.
    struct State {
        QList<Strip> strips;
        int committedRows = 0;
        QImage tail;
        QImage reference;
        ScrollInput input;
        int frameCount = 0;
        Counted counted;
    };
    std::optional<State> m_unconfirmed;
    State state() const;
    void setState(const State &state);
};

} // namespace framelark
