#include "scroll/FrameStitcher.h"

#include "imaging/ImageMemory.h"
#include "imaging/ImageRegistration.h"
#include "imaging/RegistrationPair.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace framelark {

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 largestPicture = 512 * mebibyte;

// Rows `first` to `first + count` of `rows`, in its own memory: the picture
// handed over keeps that memory alive. Null when the picture's header
// cannot be had.
QImage keptRows(const QImage &rows, int first, int count)
{
    auto *owner = new (std::nothrow) QImage(rows);
    if (!owner)
        return {};
    auto release = [](void *image) { delete static_cast<QImage *>(image); };
    QImage kept(owner->constScanLine(first), owner->width(), count, owner->bytesPerLine(), owner->format(), release,
        owner);
    if (kept.isNull())
        release(owner);
    return kept;
}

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

QImage as32Bit(const QImage &frame)
{
    if (frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32)
        return frame;
    return frame.convertToFormat(QImage::Format_RGB32);
}

// The colour a column that stays is filled with below the first frame: the
// one it shows most between the frame's fixed rows.
QRgb fillOf(const QImage &frame, int x, const VerticalAlignment &alignment)
{
    std::vector<QRgb> column;
    for (int y = alignment.fixedTop; y < frame.height() - alignment.fixedBottom; y += 2)
        column.push_back(reinterpret_cast<const QRgb *>(frame.constScanLine(y))[x]);
    return registration::mostCommon(
        std::move(column), reinterpret_cast<const QRgb *>(frame.constScanLine(frame.height() - 1))[x]);
}

} // namespace

qint64 FrameStitcher::memoryBound()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return largestPicture;
    return std::min(largestPicture, qint64(pages) * pageSize / 16);
}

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

std::optional<int> FrameStitcher::expectedOffset(const ScrollInput &input) const
{
    // A frame that may not show all the input yet is where no step says;
    // nor is any frame once one moved with no input seen, until the
    // pictures alone place one again: the watch missed what moved it.
    if (!input.observed || input.unsized || input.partlyShown || m_moveUnseen)
        return std::nullopt;
    int offset = 0;
    const std::pair<int, const StepMeasure *> parts[] = {
        {input.wheelClicks, &m_wheelStep}, {input.pageKeys, &m_pageStep}, {input.lineKeys, &m_lineStep}};
    for (const auto &[count, measure] : parts) {
        if (count == 0)
            continue;
        const std::optional<int> step = measure->known();
        if (!step)
            return std::nullopt;
        offset += count * *step;
    }
    return offset;
}

void FrameStitcher::measure(int offset)
{
    if (!m_input.observed || m_input.unsized || m_input.partlyShown)
        return;
    // Only input of one kind tells that kind's step.
    const std::pair<int, StepMeasure *> parts[] = {
        {m_input.wheelClicks, &m_wheelStep}, {m_input.pageKeys, &m_pageStep}, {m_input.lineKeys, &m_lineStep}};
    int kinds = 0;
    for (const auto &[count, measure] : parts)
        kinds += count != 0 ? 1 : 0;
    if (kinds != 1)
        return;
    for (const auto &[count, measure] : parts)
        if (count != 0)
            measure->see(count, offset);
}

std::optional<int> FrameStitcher::StepMeasure::known() const
{
    if (varies || agreeing < 2 || !linear)
        return std::nullopt;
    return step;
}

void FrameStitcher::StepMeasure::see(int count, int offset)
{
    if (varies)
        return;
    const int unit = offset / count;
    if (offset % count != 0 || unit <= 0 || (step && *step != unit)) {
        varies = true;
        step.reset();
        return;
    }
    if (!step) {
        step = unit;
        firstCount = std::abs(count);
    }
    ++agreeing;
    linear = linear || std::abs(count) == 1 || std::abs(count) != firstCount;
}

bool FrameStitcher::tooFast(const ScrollInput &input) const
{
    if (!input.observed || input.unsized)
        return true;
    const std::optional<int> expected = expectedOffset(input);
    if (expected)
        return std::abs(*expected) >= m_reference.height();
    // A step not measured yet: a few clicks or one page share rows still.
    constexpr int fewClicks = 5;
    constexpr int fewLines = 10;
    return std::abs(input.pageKeys) > 1 || std::abs(input.wheelClicks) > fewClicks
        || std::abs(input.lineKeys) > fewLines;
}

bool FrameStitcher::scrolledBySteps() const
{
    return m_input.scrolled() && expectedOffset() != 0;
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
        if (!m_input.scrolled() && inWindowFrame(changed, reference.height())) {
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
    // over rows that stayed (see above): no move proves nothing.
    // Nor does it where rows at the top or the bottom of the page changed:
    // they scrolled in or out over rows that repeat.
    const bool edgeChanged = pageEdgeChanged(reference, compared);
    if ((isSpot(changed) && scrolledBySteps()) || edgeChanged)
        for (Placement &placement : placements)
            if (placement.alignment.offset == 0)
                placement.proven = placement.distinct = false;
    const std::optional<Choice> choice = choose(reference, compared, placements, changed, edgeChanged);
    if (!choice)
        return {Outcome::ambiguous, 0};
    return join(next, withStayingSides(*choice, next.width()), !choice->byInput);
}

bool FrameStitcher::inWindowFrame(QRect area, int height) const
{
    return m_joinedFrame && (area.bottom() < m_windowHeader || area.top() >= height - m_windowFooter);
}

bool FrameStitcher::pageEdgeChanged(const QImage &reference, const QImage &compared) const
{
    if (!m_joinedFrame)
        return false;
    // The window's own header and footer are the fewest rows any frame the
    // pictures placed left out: over lines that repeat, what stands still
    // reads as a taller footer, and the page's edge lies inside it.
    const QRect page(m_joinedFrame->fixedLeft, m_windowHeader,
        reference.width() - m_joinedFrame->fixedLeft - m_joinedFrame->fixedRight,
        reference.height() - m_windowHeader - m_windowFooter);
    if (page.isEmpty())
        return false;
    const QImage shown = reference.copy(page);
    const QRect changed = differingArea(shown, compared.copy(page));
    if (changed.isEmpty() || isSpot(changed))
        return false;
    // Rows of one colour between the edge and what changed (the space over
    // a line's letters) are no part of it: a line that scrolled in or out
    // changes from its first drawn row on.
    auto plain = [&](int y) {
        const auto *row = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        return std::all_of(row, row + shown.width(), [&](QRgb pixel) { return pixel == row[0]; });
    };
    constexpr int edgeRows = 4;
    int top = 0;
    while (top < changed.top() && (top < edgeRows || plain(top)))
        ++top;
    int bottom = shown.height() - 1;
    while (bottom > changed.bottom() && (bottom >= shown.height() - edgeRows || plain(bottom)))
        --bottom;
    return top == changed.top() || bottom == changed.bottom();
}

std::optional<FrameStitcher::Choice> FrameStitcher::choose(const QImage &reference, const QImage &compared,
    const std::vector<Placement> &placements, QRect changed, bool edgeChanged) const
{
    if (const std::optional<VerticalAlignment> repeated = placeSameFrames(placements, changed))
        return Choice {*repeated, true};
    std::optional<VerticalAlignment> alone = chooseAlone(placements);
    // Once lost, the reference may lie pages back, and rows that repeat (a
    // table's, a band of colour) can fit by chance where a little of them
    // is shared: only a placement on rows seen once, or the one the input
    // expects, may take the capture on.
    if (alone && m_lost && expectedOffset() != alone->offset) {
        const auto placement = std::find_if(placements.begin(), placements.end(),
            [&](const Placement &p) { return p.alignment.offset == alone->offset; });
        if (placement == placements.end() || !placement->distinct)
            alone.reset();
    }
    // So may rows at the page's edge that scrolled in, taken for rows that
    // changed in place (a prompt) beyond the window's own header and
    // footer, or beyond the part that moves where a later frame told it (a
    // bar that came over the page): such a move is no proof.
    if (alone && m_lost && alone->offset != 0 && m_joinedFrame) {
        constexpr int slack = 4;
        int top = m_joinedFrame->fixedTop;
        int bottom = m_joinedFrame->fixedBottom;
        if (!m_movingPart.isNull()) {
            top = std::max(top, m_movingPart.top());
            bottom = std::max(bottom, m_reference.height() - 1 - m_movingPart.bottom());
        }
        if (alone->fixedTop > top + slack || alone->fixedBottom > bottom + slack)
            alone.reset();
    }
    if (alone)
        return Choice {*alone, false};
    if (const std::optional<VerticalAlignment> decided
        = decideByInput(reference, compared, placements, changed, edgeChanged))
        return Choice {*decided, true};
    return std::nullopt;
}

std::optional<VerticalAlignment> FrameStitcher::placeSameFrames(
    const std::vector<Placement> &placements, QRect changed) const
{
    // Two frames that are the same where the user scrolled: lines that
    // repeat by the step the input makes (under a prompt that says nothing),
    // or the page's end, where nothing moves. The step the input expects
    // places them where the rows it leaves out stay within the window's own
    // header and footer, as the last frame joined showed them; the page's
    // last lines would stand out beyond them.
    if (!changed.isEmpty() || !m_input.scrolled() || !m_joinedFrame)
        return std::nullopt;
    const std::optional<int> expected = expectedOffset();
    if (!expected || *expected == 0)
        return std::nullopt;
    constexpr int slack = 4;
    for (const Placement &p : placements)
        if (p.alignment.offset == *expected && p.alignment.fixedTop <= m_joinedFrame->fixedTop + slack
            && p.alignment.fixedBottom <= m_joinedFrame->fixedBottom + slack)
            return p.alignment;
    return std::nullopt;
}

bool FrameStitcher::leavesOutChangedRows(
    const QImage &reference, const QImage &compared, const VerticalAlignment &alignment) const
{
    if (alignment.offset == 0 || !m_joinedFrame)
        return false;
    // Rows the move leaves out beyond the window's own header and footer
    // must have stayed where they were, or show what the move puts there:
    // rows that did neither are no prompt, but the page moved by more than
    // the input says (a key the watch missed).
    constexpr int slack = 4;
    const int left = m_joinedFrame->fixedLeft;
    const int width = reference.width() - left - m_joinedFrame->fixedRight;
    const int height = reference.height();
    if (width <= 0)
        return false;
    auto same = [&](int earlier, int later) {
        return std::memcmp(reference.constScanLine(earlier) + size_t(left) * 4,
                   compared.constScanLine(later) + size_t(left) * 4, size_t(width) * 4)
            == 0;
    };
    auto unexplained = [&](int y) {
        const int moved = y + alignment.offset;
        return !same(y, y) && moved >= 0 && moved < height && !same(moved, y);
    };
    for (int y = m_windowHeader + slack; y < alignment.fixedTop; ++y)
        if (unexplained(y))
            return true;
    for (int y = height - alignment.fixedBottom; y < height - m_windowFooter - slack; ++y)
        if (unexplained(y))
            return true;
    return false;
}

std::optional<VerticalAlignment> FrameStitcher::decideByInput(const QImage &reference, const QImage &compared,
    const std::vector<Placement> &placements, QRect changed, bool edgeChanged) const
{
    // The content repeats (several proven placements) or shows nothing to
    // place it by: only what the user did may decide.
    std::vector<VerticalAlignment> fitting;
    for (const Placement &placement : placements)
        if (placement.proven)
            fitting.push_back(placement.alignment);
    if (fitting.empty())
        for (const Placement &placement : placements)
            fitting.push_back(placement.alignment);
    auto at = [&](int offset) -> std::optional<VerticalAlignment> {
        // The last of those at the offset, as they come by fewer fixed rows.
        std::optional<VerticalAlignment> found;
        for (const VerticalAlignment &alignment : fitting)
            if (alignment.offset == offset && !leavesOutChangedRows(reference, compared, alignment))
                found = alignment;
        return found;
    };
    if (const std::optional<int> expected = expectedOffset()) {
        // No input seen never places a frame whose page changed at its
        // edge at no move: a drag or a key the watch did not see moved it.
        if (*expected == 0 && edgeChanged)
            return std::nullopt;
        return at(*expected);
    }
    if (m_input.observed)
        return std::nullopt;
    // Input that is not watched tells nothing: two pictures that are the
    // same stayed where they were (where a thumb or a prompt changed, it
    // scrolled). A step the user took before is no measure of this one (a
    // blank stretch, rows that repeat): the frame is left out.
    if (changed.isEmpty() || m_blinking.contains(changed))
        if (const std::optional<VerticalAlignment> still = at(0))
            return still;
    return std::nullopt;
}

VerticalAlignment FrameStitcher::withStayingSides(const Choice &choice, int width) const
{
    VerticalAlignment chosen = choice.alignment;
    // Rows that repeat or show nothing tell little of what stays around the
    // page: the window's header, footer and sides stay as the last frame
    // the pictures placed showed them, or the placement would take a prompt
    // into the page, or a line's start for a sidebar.
    if (choice.byInput && chosen.offset != 0 && m_joinedFrame) {
        chosen.fixedTop = std::max(chosen.fixedTop, m_joinedFrame->fixedTop);
        chosen.fixedBottom = std::max(chosen.fixedBottom, m_joinedFrame->fixedBottom);
        chosen.fixedLeft = m_joinedFrame->fixedLeft;
        chosen.fixedRight = m_joinedFrame->fixedRight;
    }
    if (!m_movingPart.isNull()) {
        // What was left out stays beside the page.
        chosen.fixedLeft = std::max(chosen.fixedLeft, m_movingPart.left());
        chosen.fixedRight = std::max(chosen.fixedRight, width - 1 - m_movingPart.right());
    }
    return chosen;
}

FrameStitcher::Step FrameStitcher::join(const QImage &next, const VerticalAlignment &alignment, bool placedAlone)
{
    const int offset = alignment.offset;
    if (offset == 0) {
        // Small changes that are no move (a caret, a spinner) are taken in,
        // so the next frame is compared with what the screen shows now. A
        // scroll the frame may not show yet is still to come: the next frame
        // goes with it.
        m_reference = next;
        if (!m_input.partlyShown)
            m_input = {};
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
    m_input = {};
    m_unconfirmed = before;
    ++m_frameCount;
    return {offset > 0 ? Outcome::appended : Outcome::cropped, offset};
}

FrameStitcher::State FrameStitcher::state() const
{
    return {m_strips, m_committedRows, m_tail, m_reference, m_input, m_frameCount};
}

void FrameStitcher::setState(const State &state)
{
    m_strips = state.strips;
    m_committedRows = state.committedRows;
    m_tail = state.tail;
    m_reference = state.reference;
    m_input = state.input;
    m_frameCount = state.frameCount;
}

void FrameStitcher::cut(int rows)
{
    m_committedRows -= rows;
    while (rows > 0 && !m_strips.isEmpty()) {
        Strip &last = m_strips.last();
        if (last.used > rows) {
            last.used -= rows;
            return;
        }
        rows -= last.used;
        m_strips.removeLast();
    }
}

void FrameStitcher::appendRows(const QImage &frame, int from, int to, const VerticalAlignment &alignment)
{
    if (to <= from)
        return;
    // A copy of just these rows: the frame itself is let go with the next
    // one. In memory of their own, which goes back to the system as soon as
    // the rows are cut or handed over: from the heap, a capture's strips
    // stayed in the stitching worker's heap among the frames' passing copies.
    const int width = frame.width();
    QImage rows = allocateImageInSmallPages(QSize(width, to - from), frame.format());
    if (rows.isNull())
        rows = frame.copy(0, from, width, to - from);
    else
        for (int y = 0; y < rows.height(); ++y)
            std::memcpy(rows.scanLine(y), frame.constScanLine(from + y), size_t(width) * 4);
    m_fill.resize(size_t(width));
    m_hasFill.resize(size_t(width), false);
    for (int x = 0; x < width; ++x) {
        const bool stays = x < alignment.fixedLeft || x >= width - alignment.fixedRight;
        if (!stays) {
            m_hasFill[size_t(x)] = false;
            continue;
        }
        if (!m_hasFill[size_t(x)]) {
            m_fill[size_t(x)] = fillOf(frame, x, alignment);
            m_hasFill[size_t(x)] = true;
        }
        for (int y = 0; y < rows.height(); ++y)
            reinterpret_cast<QRgb *>(rows.scanLine(y))[x] = m_fill[size_t(x)];
    }
    m_strips.append({rows, to - from});
    m_committedRows += to - from;
}


void FrameStitcher::setTail(const QImage &frame, int rows)
{
    m_tail = rows > 0 ? frame.copy(0, frame.height() - rows, frame.width(), rows) : QImage();
}

const uchar *FrameStitcher::RowCursor::row(int y)
{
    if (y >= m_stitcher.m_committedRows)
        return m_stitcher.m_tail.constScanLine(y - m_stitcher.m_committedRows);
    const QList<Strip> &strips = m_stitcher.m_strips;
    while (y >= m_top + strips[m_strip].used) {
        m_top += strips[m_strip].used;
        ++m_strip;
    }
    return strips[m_strip].rows.constScanLine(y - m_top);
}

QImage FrameStitcher::image() const
{
    if (isEmpty())
        return {};
    const QSize pixels = size();
    QImage whole = allocateImage(pixels, m_reference.format());
    if (whole.isNull())
        return {};
    const size_t rowBytes = size_t(pixels.width()) * 4;
    int y = 0;
    for (const Strip &strip : m_strips)
        for (int r = 0; r < strip.used; ++r)
            std::memcpy(whole.scanLine(y++), strip.rows.constScanLine(r), rowBytes);
    for (int r = 0; r < m_tail.height(); ++r)
        std::memcpy(whole.scanLine(y++), m_tail.constScanLine(r), rowBytes);
    whole.setDevicePixelRatio(devicePixelRatio());
    return whole;
}

QList<QImage> FrameStitcher::takePicture()
{
    if (isEmpty())
        return {};
    // Only the picture's rows are needed from here on, and each strip goes
    // as soon as its rows are in the picture: the memory held stays near one
    // picture's rather than two.
    m_unconfirmed.reset();
    m_kept.reset();
    const QSize pixels = size();
    if (QImage whole = allocateImage(pixels, m_reference.format()); !whole.isNull()) {
        const size_t rowBytes = size_t(pixels.width()) * 4;
        int y = 0;
        while (!m_strips.isEmpty()) {
            const Strip strip = m_strips.takeFirst();
            for (int r = 0; r < strip.used; ++r)
                std::memcpy(whole.scanLine(y++), strip.rows.constScanLine(r), rowBytes);
        }
        for (int r = 0; r < m_tail.height(); ++r)
            std::memcpy(whole.scanLine(y++), m_tail.constScanLine(r), rowBytes);
        whole.setDevicePixelRatio(devicePixelRatio());
        reset();
        return {whole};
    }
    // Each part's rows leave the stitcher as the part takes them, so the
    // memory they held is there for the next part.
    constexpr int fewestRows = 256;
    const int width = m_reference.width();
    const size_t rowBytes = size_t(width) * 4;
    QList<QImage> parts;
    int remaining = size().height();
    int partRows = (remaining + 1) / 2;
    int skip = 0;
    int tailRow = 0;
    bool heapTried = false;
    // Once rows are handed over where they are stored, nothing is freed any
    // more for a new part to use: the rest go the same way.
    bool keepingAsStored = false;
    while (remaining > 0) {
        const QSize partSize(width, std::min(partRows, remaining));
        QImage part = keepingAsStored ? QImage() : allocateImage(partSize, m_reference.format());
        if (part.isNull() && !keepingAsStored && !std::exchange(heapTried, true)) {
            // The rows given back so far went to the heap, which keeps them
            // for the process: a part from there can reuse them where a
            // mapping of its own finds no room.
            malloc_trim(0);
            part = QImage(partSize, m_reference.format());
        }
        if (part.isNull()) {
            if (!keepingAsStored && partRows > fewestRows) {
                partRows = (partRows + 1) / 2;
                heapTried = false;
                continue;
            }
            // No memory for even a small part: the rows left are handed
            // over in the memory that holds them, a part for each strip.
            const QImage &rows = m_strips.isEmpty() ? m_tail : m_strips.first().rows;
            const int first = m_strips.isEmpty() ? tailRow : skip;
            const int count = m_strips.isEmpty() ? m_tail.height() - tailRow : m_strips.first().used - skip;
            QImage kept = keptRows(rows, first, count);
            if (kept.isNull())
                break;
            kept.setDevicePixelRatio(devicePixelRatio());
            parts.append(kept);
            remaining -= count;
            if (m_strips.isEmpty())
                tailRow += count;
            else
                m_strips.removeFirst();
            skip = 0;
            keepingAsStored = true;
            continue;
        }
        for (int y = 0; y < part.height(); ++y) {
            if (m_strips.isEmpty()) {
                std::memcpy(part.scanLine(y), m_tail.constScanLine(tailRow++), rowBytes);
                continue;
            }
            std::memcpy(part.scanLine(y), m_strips.first().rows.constScanLine(skip), rowBytes);
            if (++skip == m_strips.first().used) {
                m_strips.removeFirst();
                skip = 0;
            }
        }
        remaining -= part.height();
        part.setDevicePixelRatio(devicePixelRatio());
        parts.append(part);
    }
    reset();
    return parts;
}

QImage FrameStitcher::preview(QSize bound) const
{
    if (isEmpty() || bound.isEmpty())
        return {};
    const QSize pixels = size();
    const double scale = std::min({1.0, double(bound.width()) / pixels.width(), double(bound.height()) / pixels.height()});
    const int width = std::max(1, int(std::lround(pixels.width() * scale)));
    const int height = std::max(1, int(std::lround(pixels.height() * scale)));
    QImage small(width, height, QImage::Format_RGB32);
    // Two sample positions across each output pixel, in both directions.
    std::vector<int> columns(size_t(width) * 2);
    for (int x = 0; x < width; ++x)
        for (int s = 0; s < 2; ++s)
            columns[size_t(x) * 2 + size_t(s)]
                = std::min(pixels.width() - 1, int((x + 0.25 + 0.5 * s) * pixels.width() / double(width)));
    RowCursor cursor(*this);
    for (int y = 0; y < height; ++y) {
        const int y0 = std::min(pixels.height() - 1, int((y + 0.25) * pixels.height() / double(height)));
        const int y1 = std::min(pixels.height() - 1, int((y + 0.75) * pixels.height() / double(height)));
        const auto *a = reinterpret_cast<const QRgb *>(cursor.row(y0));
        const auto *b = reinterpret_cast<const QRgb *>(cursor.row(y1));
        auto *out = reinterpret_cast<QRgb *>(small.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p[4] = {a[columns[size_t(x) * 2]], a[columns[size_t(x) * 2 + 1]], b[columns[size_t(x) * 2]],
                b[columns[size_t(x) * 2 + 1]]};
            int red = 0;
            int green = 0;
            int blue = 0;
            for (const QRgb c : p) {
                red += qRed(c);
                green += qGreen(c);
                blue += qBlue(c);
            }
            out[x] = qRgb((red + 2) / 4, (green + 2) / 4, (blue + 2) / 4);
        }
    }
    return small;
}

} // namespace framelark
