#include "scroll/FrameStitcher.h"

#include "imaging/ImageRegistration.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framelark {

namespace {

// A frame joined the picture: it added or cut rows, or showed no move.
bool joined(const FrameStitcher::Step &step)
{
    using Outcome = FrameStitcher::Outcome;
    return step.outcome == Outcome::appended || step.outcome == Outcome::cropped
        || (step.outcome == Outcome::unchanged && step.offset == 0);
}

bool refused(const FrameStitcher::Step &step)
{
    return step.outcome == FrameStitcher::Outcome::notAligned || step.outcome == FrameStitcher::Outcome::ambiguous;
}

// The input of `all` that came after `before`, which it began with.
ScrollInput after(const ScrollInput &all, const ScrollInput &before)
{
    return {all.observed, all.wheelClicks - before.wheelClicks, all.pageKeys - before.pageKeys,
        all.lineKeys - before.lineKeys, all.unsized, all.partlyShown};
}

// `frame` with everything outside `part` one flat colour.
QImage onlyPart(const QImage &frame, QRect part)
{
    QImage flat(frame.size(), frame.format());
    flat.fill(0xff000000u);
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(reinterpret_cast<quint32 *>(flat.scanLine(y)) + part.left(),
            reinterpret_cast<const quint32 *>(frame.constScanLine(y)) + part.left(), size_t(part.width()) * 4);
    return flat;
}

// Whether every pixel of `area` in `picture` is one colour.
bool oneColour(const QImage &picture, QRect area)
{
    area &= picture.rect();
    if (area.isEmpty())
        return false;
    const QRgb ground = picture.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
        if (std::any_of(row + area.left(), row + area.right() + 1, [&](quint32 pixel) { return pixel != ground; }))
            return false;
    }
    return true;
}

// Whether `area` is a cursor that went on or off between the two frames.
// A cursor changes every pixel of its spot (a block, a bar, a cell drawn in
// reverse, an underline), where digits or words that changed leave pixels
// of their ground as they were between their strokes. A cursor shorter than
// a line of text (an underline under an empty cell) stands on one colour
// where it is off, with the ground beside and over it: a stroke of a digit
// that came or went, as a whole, has other strokes of its digit next to it.
bool cursorBlinked(const QImage &earlier, const QImage &later, QRect area)
{
    constexpr int lineOfText = 8;
    constexpr int narrowestCell = 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(earlier.constScanLine(y));
        const auto *b = reinterpret_cast<const quint32 *>(later.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (a[x] == b[x])
                return false;
    }
    if (area.height() >= lineOfText)
        return true;
    // What is under the cursor's cell is the next line's or a border's.
    const QRect around = area.adjusted(-1, -1, 1, 0);
    return area.width() >= narrowestCell && (oneColour(earlier, around) || oneColour(later, around));
}

QImage as32Bit(const QImage &frame)
{
    if (frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32)
        return frame;
    return frame.convertToFormat(QImage::Format_RGB32);
}

} // namespace

FrameStitcher::FrameStitcher(qint64 byteLimit)
    : m_byteLimit(byteLimit)
{ }

void FrameStitcher::start(const QImage &first)
{
    reset();
    seed(first);
    m_frameCount = 1;
}

void FrameStitcher::reset()
{
    m_strips.clear();
    m_committedRows = 0;
    m_tail = QImage();
    m_reference = QImage();
    m_frameCount = 0;
    m_rowsBelowFrames = 0;
    m_limitReached = false;
    m_lost = false;
    m_ambiguous = false;
    m_tooFast = false;
    m_input = {};
    m_wheelStep = {};
    m_pageStep = {};
    m_lineStep = {};
    m_counted = {};
    m_unconfirmed.reset();
    m_kept.reset();
    m_joinedFrame.reset();
    m_windowHeader = 0;
    m_windowFooter = 0;
    m_blinking = QRect();
    m_fill.clear();
    m_hasFill.clear();
}

void FrameStitcher::seed(const QImage &frame)
{
    const QImage first = as32Bit(frame);
    m_strips.clear();
    m_committedRows = 0;
    m_tail = QImage();
    m_reference = first;
    m_limitReached = false;
    m_lost = false;
    m_ambiguous = false;
    m_tooFast = false;
    m_input = {};
    m_moveUnseen = false;
    m_unconfirmed.reset();
    m_kept.reset();
    m_counted = {};
    for (StepFit *fit : {&m_counted.wheel, &m_counted.page, &m_counted.line})
        fit->see(0, 0);
    appendRows(first, 0, first.height());
}

FrameStitcher::Step FrameStitcher::finish(const QImage &wholeRegion, const ScrollInput &input)
{
    // Only a frame as wide as the others and taller joins so.
    if (isEmpty() || wholeRegion.width() != m_reference.width() || wholeRegion.height() <= m_reference.height())
        return {Outcome::unchanged, 0};
    const QImage whole = as32Bit(wholeRegion);
    const Step step = add(whole.copy(0, 0, whole.width(), m_reference.height()), input);
    // A move under the noise floor leaves the reference where it was: the
    // rows below would stand a few rows off the page's end.
    if (m_lost || m_limitReached || m_reference.bytesPerLine() != whole.bytesPerLine()
        || std::memcmp(m_reference.constBits(), whole.constBits(), size_t(m_reference.sizeInBytes())) != 0)
        return step;
    const int below = whole.height() - m_reference.height();
    if ((qint64(size().height()) + below) * whole.width() * 4 > m_byteLimit)
        return step;
    // The picture ends with the frame's footer: under it come the rows no
    // frame showed, as the whole region shows them.
    m_tail = whole.copy(0, m_reference.height() - m_tail.height(), whole.width(), m_tail.height() + below);
    m_rowsBelowFrames = below;
    return step;
}

FrameStitcher::Step FrameStitcher::add(const QImage &frame, const ScrollInput &input)
{
    if (m_rowsBelowFrames > 0) {
        // A frame of the region's top again: the picture ends with its
        // footer, as it did before the whole region came.
        m_tail = m_tail.copy(0, 0, m_tail.width(), m_tail.height() - m_rowsBelowFrames);
        m_rowsBelowFrames = 0;
    }
    if (isEmpty()) {
        seed(frame);
        return {Outcome::seeded, 0};
    }
    if (m_limitReached)
        return {Outcome::limitReached, 0};
    m_input += input;
    const QImage next = as32Bit(frame);
    Step step = take(next);
    // A frame that fits nowhere at no move though the watch saw nothing
    // since the reference: something moved the page unseen.
    if (refused(step) && m_input.observed && !m_input.scrolled())
        m_moveUnseen = true;
    if (refused(step) && m_unconfirmed) {
        // The frame before may have been half drawn: try this one against
        // the picture before it, which its rows never changed (by the
        // pictures alone, where the input missed a move).
        const State current = state();
        const State saved = *m_unconfirmed;
        State before = saved;
        before.input += m_input;
        setState(before);
        m_unconfirmed.reset();
        const Step retried = take(next);
        if (joined(retried)) {
            step = retried;
        } else {
            m_unconfirmed = saved;
            setState(current);
        }
    }
    // One frame that fits nowhere (a bar appeared over the page, a sidebar
    // stuck and changed its look) must not end the capture: it is kept, and
    // tried again once a later frame tells what in it stays.
    if (refused(step) && m_kept) {
        const Step through = takeThroughKept(next);
        if (joined(through))
            step = through;
    }
    if (refused(step))
        m_kept = Kept {next, m_input};
    else
        m_kept.reset();
    // Why the picture waits is what the frame that lost it told: over rows
    // that repeat the user scrolls on slowly, and a slow step never makes
    // it a scroll too fast; a step of its own too far does.
    const bool wasLost = m_lost;
    m_lost = refused(step);
    if (!m_lost) {
        m_ambiguous = false;
        m_tooFast = false;
    } else if (!wasLost) {
        m_ambiguous = step.outcome == Outcome::ambiguous;
        m_tooFast = !m_ambiguous && tooFast(m_input);
    } else if (tooFast(input)) {
        m_ambiguous = false;
        m_tooFast = true;
    }
    return step;
}

FrameStitcher::Step FrameStitcher::takeThroughKept(const QImage &next)
{
    const std::optional<VerticalAlignment> between
        = chooseAlone(placeVertically(m_kept->frame, next, m_blinking));
    if (!between || between->offset == 0)
        return {Outcome::notAligned, 0};
    const QRect moving(between->fixedLeft, between->fixedTop,
        next.width() - between->fixedLeft - between->fixedRight,
        next.height() - between->fixedTop - between->fixedBottom);
    if (moving == next.rect() || moving.isEmpty())
        return {Outcome::notAligned, 0};
    const State current = state();
    const ScrollInput all = m_input;
    const Kept kept = *m_kept;
    m_input = kept.input;
    m_movingPart = moving;
    const Step first = take(kept.frame);
    m_movingPart = QRect();
    if (!joined(first)) {
        setState(current);
        m_input = all;
        return {Outcome::notAligned, 0};
    }
    m_input = after(all, kept.input);
    return take(next);
}

FrameStitcher::Step FrameStitcher::take(const QImage &next)
{
    // What is compared: the frames, or only the part that moves.
    const QImage reference = m_movingPart.isNull() ? m_reference : onlyPart(m_reference, m_movingPart);
    const QImage compared = m_movingPart.isNull() ? next : onlyPart(next, m_movingPart);
    // Only a spot changed (a caret blinked), outside the one already known:
    // a scroll moves every row that shows something.
    const QRect changed = differingArea(reference, compared);
    // Where the user scrolled, it is a move onto rows that look the same (a
    // template's next section but for its number, lines that repeat under a
    // prompt that counts them), not a caret: placed as the rows repeat.
    if (isSpot(changed) && !m_blinking.contains(changed) && !scrolledBySteps()) {
        // A spot in the window's own header or footer that changed with no
        // scroll seen, over a page whose rows fit at a move as well as where
        // they stand (lines that all look the same), may be a prompt that
        // counts lines and a key the watch missed: nothing tells it from a
        // caret, so the frame is left out rather than joined a line short.
        // A cursor that went on or off changes every pixel of its spot,
        // which a prompt's digits never do: it is a caret.
        if (!m_input.scrolled() && inWindowFrame(changed, reference.height())
            && !cursorBlinked(reference, compared, changed)) {
            const std::vector<Placement> placements = placeVertically(reference, compared, m_blinking);
            if (std::any_of(placements.begin(), placements.end(),
                    [](const Placement &p) { return p.alignment.offset != 0; }))
                return {Outcome::ambiguous, 0};
        }
        // Its columns are left out of later comparisons, where it would
        // spoil the rows it stands over.
        const QRect both = m_blinking.united(changed);
        m_blinking = isSpot(both) ? both : changed;
        m_reference = next;
        m_input = {};
        return {Outcome::unchanged, 0};
    }
    std::vector<Placement> placements = placeVertically(reference, compared, m_blinking);
    // Where the user went only down since the reference, a placement that
    // moves the page up (a page break or a blank band that looks like one
    // the reference shows) is no placement: the picture is never cut back
    // for it.
    if (m_input.onlyDown())
        std::erase_if(placements, [](const Placement &p) { return p.alignment.offset < 0; });
    if (placements.empty())
        return {Outcome::notAligned, 0};
    // Where the user scrolled, a spot that changed is no caret that blinked
    // over rows that stayed (see above): no move proves nothing where rows
    // that show something fit at a move too, or the rows show nothing once.
    // Over rows each frame shows once that fit at no move alone (or, where
    // the spot did not move along its column, at a move only over a blank
    // band), nothing moved: the spot is a thumb lit where it stands (a press
    // that missed it, clicks at the page's end).
    // Nor does no move prove anything where rows at the top or the bottom
    // of the page changed: they scrolled in or out over rows that repeat.
    const bool edgeChanged = pageEdgeChanged(reference, compared);
    const bool litInPlace = isSpot(changed) && changedWhereItStands(reference, compared, changed);
    const bool fitsMoved = std::any_of(placements.begin(), placements.end(),
        [&](const Placement &p) { return p.alignment.offset != 0 && (p.showsContent || !litInPlace); });
    if ((isSpot(changed) && scrolledBySteps()) || edgeChanged)
        for (Placement &placement : placements)
            if (placement.alignment.offset == 0 && (edgeChanged || fitsMoved || !placement.distinct))
                placement.proven = placement.distinct = false;
    const std::optional<Choice> choice = choose(reference, compared, placements, changed, edgeChanged);
    if (!choice)
        return {Outcome::ambiguous, 0};
    return join(next, withStayingSides(*choice, next.width()), !choice->byInput, choice->measures);
}

FrameStitcher::Step FrameStitcher::join(
    const QImage &next, const VerticalAlignment &alignment, bool placedAlone, bool measures)
{
    const int offset = alignment.offset;
    if (offset == 0) {
        // Small changes that are no move (a caret, a spinner) are taken in,
        // so the next frame is compared with what the screen shows now. A
        // scroll the frame may not show yet is still to come: the next frame
        // goes with it.
        m_reference = next;
        if (!m_input.partlyShown) {
            count(0, measures, m_moveUnseen);
            m_input = {};
        }
        return {Outcome::unchanged, 0};
    }
    // A move under the noise floor is left out, but the next frame is still
    // compared with the reference: slow scrolling adds up until it counts,
    // instead of slipping by unseen and leaving a gap in the picture.
    if (std::abs(offset) < noiseThresholdPixels)
        return {Outcome::unchanged, offset};

    const int height = next.height();
    const int pictureHeight = size().height();
    if (offset < 0 && -offset > maxCropRatio * pictureHeight)
        return {Outcome::cropTooLarge, offset};

    // The picture ends with the reference's footer below the committed rows.
    // A footer that grew (a bar that was found to stay only now) takes back
    // the rows it covered; then the committed rows end at row `end` of the
    // new frame, and must end where its footer begins.
    const int footer = alignment.fixedBottom;
    const int previousFooter = m_tail.height();
    const int takenBack = std::max(0, footer - previousFooter);
    const int end = height - std::max(footer, previousFooter) - offset;
    const int wantedEnd = height - footer;
    if (end < 0 || takenBack + std::max(0, end - wantedEnd) > m_committedRows)
        return {Outcome::notAligned, offset};

    const int added = std::max(0, wantedEnd - end);
    const int removed = takenBack + std::max(0, end - wantedEnd);
    const qint64 bytesPerRow = qint64(next.width()) * 4;
    const qint64 newRows = qint64(m_committedRows) - removed + added + footer;
    if (newRows * bytesPerRow > m_byteLimit) {
        m_limitReached = true;
        return {Outcome::limitReached, offset};
    }

    const State before = state();
    cut(removed);
    if (added > 0)
        appendRows(next, end, wantedEnd, alignment);
    const bool movedUnseen = m_moveUnseen;
    if (placedAlone) {
        if (!m_joinedFrame) {
            m_windowHeader = alignment.fixedTop;
            m_windowFooter = alignment.fixedBottom;
        }
        m_windowHeader = std::min(m_windowHeader, alignment.fixedTop);
        m_windowFooter = std::min(m_windowFooter, alignment.fixedBottom);
        m_joinedFrame = alignment;
        measure(offset);
        m_moveUnseen = false;
    }
    setTail(next, footer);
    m_reference = next;
    count(offset, measures, movedUnseen);
    m_input = {};
    m_unconfirmed = before;
    ++m_frameCount;
    return {offset > 0 ? Outcome::appended : Outcome::cropped, offset};
}

FrameStitcher::State FrameStitcher::state() const
{
    return {m_strips, m_committedRows, m_tail, m_reference, m_input, m_frameCount, m_counted};
}

void FrameStitcher::setState(const State &state)
{
    m_strips = state.strips;
    m_committedRows = state.committedRows;
    m_tail = state.tail;
    m_reference = state.reference;
    m_input = state.input;
    m_frameCount = state.frameCount;
    m_counted = state.counted;
}

} // namespace framelark
