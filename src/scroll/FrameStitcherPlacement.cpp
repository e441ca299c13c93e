#include "scroll/FrameStitcher.h"

#include "imaging/ImageRegistration.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Where a frame goes: of the placements the pictures allow, the one the
// pictures alone prove, or the one what the user did points at.
namespace framelark {

namespace {

// The pixels of `part` of `picture`, read where they lie. A copy of a
// frame's page is some 10 MB of fresh memory at 4K, twice for each frame
// joined, which cost the stitcher more than placing the frame did.
QImage viewOf(const QImage &picture, QRect part)
{
    if (picture.depth() != 32 || !picture.rect().contains(part))
        return picture.copy(part);
    return QImage(picture.constScanLine(part.top()) + size_t(part.left()) * 4, part.width(), part.height(),
        picture.bytesPerLine(), picture.format());
}

} // namespace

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
    // Both frames outlive the views.
    const QImage shown = viewOf(reference, page);
    const QRect changed = differingArea(shown, viewOf(compared, page));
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
    bool undecided = false;
    if (const std::optional<VerticalAlignment> repeated = placeSameFrames(placements, changed, undecided))
        return Choice {*repeated, true};
    if (undecided)
        return std::nullopt;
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
        return Choice {*alone, false, true};
    if (const std::optional<VerticalAlignment> decided
        = decideByInput(reference, compared, placements, changed, edgeChanged))
        return Choice {*decided, true, !byWholeSteps(m_input)};
    return std::nullopt;
}

std::optional<VerticalAlignment> FrameStitcher::placeSameFrames(
    const std::vector<Placement> &placements, QRect changed, bool &undecided) const
{
    // Two frames that are the same where the user scrolled: lines that
    // repeat by the step the input makes (under a prompt that says nothing),
    // or the page's end, where nothing moves. The step the input expects
    // places them where the rows it leaves out stay within the window's own
    // header and footer, as the last frame joined showed them; the page's
    // last lines would stand out beyond them.
    if (!changed.isEmpty() || !m_input.scrolled() || !m_joinedFrame)
        return std::nullopt;
    const std::optional<std::pair<int, int>> expected = expectedRange();
    if (!expected || (expected->first == 0 && expected->second == 0))
        return std::nullopt;
    // Where steps of a row and a fraction may come to a few rows, frames
    // that fit at more than one of them (a blank page) are placed by none:
    // nor is nothing moving the one placement then.
    constexpr int slack = 4;
    std::optional<VerticalAlignment> found;
    for (const Placement &p : placements)
        if (p.alignment.offset >= expected->first && p.alignment.offset <= expected->second
            && p.alignment.fixedTop <= m_joinedFrame->fixedTop + slack
            && p.alignment.fixedBottom <= m_joinedFrame->fixedBottom + slack) {
            if (found) {
                undecided = true;
                return std::nullopt;
            }
            found = p.alignment;
        }
    return found;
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
    if (const std::optional<std::pair<int, int>> expected = expectedRange()) {
        // No input seen never places a frame whose page changed at its
        // edge at no move: a drag or a key the watch did not see moved it.
        if (expected->second == 0 && edgeChanged)
            return std::nullopt;
        // Of the few rows side by side that steps of a row and a fraction
        // may come to, the one where the frame fits, where it fits at one
        // only.
        std::optional<VerticalAlignment> found;
        for (int offset = expected->first; offset <= expected->second; ++offset)
            if (const std::optional<VerticalAlignment> fits = at(offset)) {
                if (found)
                    return std::nullopt;
                found = fits;
            }
        return found;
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

} // namespace framelark
