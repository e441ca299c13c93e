#include "imaging/ImageRegistration.h"

#include "imaging/ExactMatcher.h"
#include "imaging/RegistrationPair.h"
#include "imaging/SideColumns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

namespace framelark {

namespace {

using namespace registration;

QImage as32Bit(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// Every placement of two pictures without noise, over the blocks in `used`
// and the rows of `band`: whole rows of those blocks must match, so that the
// one block that differs (a section's number, a line number) rules a
// placement out however many agree; rows that changed in place at the
// band's edges are left out.
// `sides`: with the columns outside the blocks that stay (else none do).
std::vector<Placement> placeOver(const Pair &pair, const ExactMatcher &exact, const std::vector<bool> &used,
    const std::vector<std::pair<int, int>> &bands, Leeway leeway = Leeway::changingRows, bool sides = true)
{
    int firstUsed = pair.blocks();
    int lastUsed = -1;
    for (int k = 0; k < pair.blocks(); ++k)
        if (used[size_t(k)]) {
            firstUsed = std::min(firstUsed, k);
            lastUsed = k;
        }
    if (lastUsed < 0)
        return {};
    std::optional<SideColumns> outside;
    std::vector<Placement> placements;
    // Rows that changed in place (a prompt, a shadow on the content) are
    // left out only where nothing fits with them, and such a placement is
    // proven only on rows the earlier picture shows once: a line that
    // differs at the edge of what two pictures share must not pass for a
    // prompt where the rest repeats. Content that is the same or repeats
    // fits at its own offsets beside what stays, and at none too. Where
    // nothing fits so, a few lines a row off where the move puts them (a
    // program that places its lines one by one) are let differ too.
    std::vector<Leeway> passes {Leeway::none, leeway};
    if (leeway == Leeway::changingRows)
        passes.push_back(Leeway::displacedRows);
    for (const Leeway pass : passes) {
        // Of two readings that give one offset, the one with fewer fixed rows:
        // blank rows at the page's end that both pictures show are content,
        // which the picture takes in, and not a footer.
        for (auto band = bands.rbegin(); band != bands.rend(); ++band)
            for (const auto &fit : exact.fits({band->first, pair.height() - band->second}, used, pass)) {
                const auto [fixedTop, fixedBottom] = *band;
                const bool distinct = fit.distinctRows >= minDistinctRows;
                const bool proven = fit.contentRows >= minContentRows && (distinct || pass == Leeway::none);
                if (std::any_of(placements.begin(), placements.end(),
                        [&](const Placement &p) { return p.alignment.offset == fit.offset; }))
                    continue;
                VerticalAlignment alignment;
                if (fit.offset != 0) {
                    alignment = {fit.offset, fixedTop + fit.changingTop, fixedBottom + fit.changingBottom};
                    // Blocks left out as still that follow the offset too
                    // (lines that repeat by it) are the page's.
                    const Band rows {alignment.fixedTop, pair.height() - alignment.fixedBottom};
                    int left = firstUsed;
                    while (left > 0 && exact.followsAt(left - 1, rows, fit.offset))
                        --left;
                    int right = lastUsed;
                    while (right + 1 < pair.blocks() && exact.followsAt(right + 1, rows, fit.offset))
                        ++right;
                    if (sides) {
                        SideColumns &columns = outside.emplace(pair, pair.changedRows(), pair.blockLeft(left),
                            pair.blockLeft(right) + pair.blockWidthOf(right));
                        std::tie(alignment.fixedLeft, alignment.fixedRight) = columns.fixedAt(alignment, fit.stayed);
                    }
                }
                placements.push_back({alignment, proven, distinct, fit.contentRows >= minContentRows});
            }
        if (!placements.empty() && leeway != Leeway::edges)
            break;
    }
    std::sort(placements.begin(), placements.end(),
        [](const Placement &a, const Placement &b) { return a.alignment.offset < b.alignment.offset; });
    return placements;
}

// Whether column `x` follows the content at `offset` in every row of the band
// the pictures share there.
bool columnFollows(const Pair &pair, const Band &band, int x, int offset)
{
    const Band shared = overlap(band, offset);
    for (int y = shared.begin; y < shared.end; ++y)
        if (pair.earlierRow(y + offset)[x] != pair.laterRow(y)[x])
            return false;
    return true;
}

// The placements where the blocks at the sides are left out that moved by
// their own measure, less than the rest: a sidebar that scrolled with the
// page and stuck between the two pictures, a scroll bar drawn over content.
// Each such block must fit alone at an offset between none and the
// placement's, and the blocks left in must be most of them; the fewest left
// out win. The block where such a sidebar meets the page is left out too
// where its columns split into ones that follow the sidebar and ones that
// follow the page.
std::vector<Placement> placeBesideSideBlocks(
    const Pair &pair, const ExactMatcher &exact, const std::vector<std::pair<int, int>> &bands)
{
    std::vector<int> moving;
    for (int k = 0; k < exact.blocks(); ++k)
        if (!exact.isStill(k))
            moving.push_back(k);
    const int count = int(moving.size());
    const Band band {bands.front().first, pair.height() - bands.front().second};
    // The offsets of the blocks at either side, as far as each fits alone;
    // and the block after them, where the side meets the page.
    std::vector<std::vector<int>> offsets(size_t(exact.blocks()));
    std::vector<int> meeting(size_t(exact.blocks()), -1);
    // A side takes a quarter of the blocks at most, so that half of them
    // stay to place the page by.
    const int longestRun = count / 4;
    auto explained = [&](int from, int step) {
        int run = 0;
        for (int i = from; i >= 0 && i < count && run < longestRun; i += step, ++run) {
            const int k = moving[size_t(i)];
            offsets[size_t(k)] = exact.offsetsOf(k, band);
            if (!offsets[size_t(k)].empty())
                continue;
            if (run > 0) {
                // It meets the block before it, outwards.
                meeting[size_t(k)] = moving[size_t(i - step)];
                ++run;
            }
            break;
        }
        return run;
    };
    const int leftRun = explained(0, 1);
    const int rightRun = explained(count - 1, -1);
    // Whether block `k` may be left out of a placement at `d`.
    auto leftOut = [&](int k, int d, bool atLeft) {
        auto lagging = [&](int o) { return std::abs(o) < std::abs(d) && qint64(o) * d >= 0; };
        if (meeting[size_t(k)] < 0) {
            const std::vector<int> &own = offsets[size_t(k)];
            return std::any_of(own.begin(), own.end(), lagging);
        }
        const int left = pair.blockLeft(k);
        const int right = left + pair.blockWidthOf(k);
        for (const int o : offsets[size_t(meeting[size_t(k)])]) {
            if (!lagging(o))
                continue;
            // Outwards the columns follow the side, inwards the page.
            int x = atLeft ? left : right - 1;
            const int step = atLeft ? 1 : -1;
            while (x >= left && x < right && columnFollows(pair, band, x, o))
                x += step;
            while (x >= left && x < right && columnFollows(pair, band, x, d))
                x += step;
            if (x < left || x >= right)
                return true;
        }
        return false;
    };
    // The blocks between the runs follow the page in any placement: the
    // offsets they fit at are the candidates.
    if (leftRun + rightRun == 0)
        return {};
    std::vector<bool> middle(size_t(exact.blocks()), false);
    for (int i = leftRun; i < count - rightRun; ++i)
        middle[size_t(moving[size_t(i)])] = true;
    const std::vector<Placement> candidates = placeOver(pair, exact, middle, bands, Leeway::changingRows, false);
    // Content that repeats fits at many: no side is told from the page there.
    constexpr int mostCandidates = 4;
    if (int(candidates.size()) > mostCandidates)
        return {};
    std::vector<Placement> found;
    for (const Placement &candidate : candidates) {
        const int d = candidate.alignment.offset;
        if (d == 0)
            continue;
        const Band rows {candidate.alignment.fixedTop, pair.height() - candidate.alignment.fixedBottom};
        // From each edge, the blocks that do not follow the page are left
        // out; the first that does and all after it stay in.
        std::vector<bool> used = middle;
        bool fitting = true;
        for (const auto &[from, step, run] : {std::tuple {0, 1, leftRun}, std::tuple {count - 1, -1, rightRun}}) {
            int i = from + step * (run - 1);
            // Inwards from the middle: the blocks that follow.
            while (i != from - step && exact.followsAt(moving[size_t(i)], rows, d)) {
                used[size_t(moving[size_t(i)])] = true;
                i -= step;
            }
            for (; i != from - step && fitting; i -= step)
                fitting = leftOut(moving[size_t(i)], d, step > 0);
        }
        if (!fitting)
            continue;
        for (const Placement &placement : placeOver(pair, exact, used, bands))
            if (placement.alignment.offset == d)
                found.push_back(placement);
    }
    return found;
}

// Every placement of two pictures without noise. `fixedRows`: only what
// stays in its place changed (a thumb, a prompt), and these are the rows to
// compare.
// `litInPlace`: with `fixedRows`, what changed did so where it stands (see
// changedWhereItStands()).
std::vector<Placement> placeExactly(
    Pair &pair, bool identical, std::optional<Band> fixedRows = std::nullopt, bool litInPlace = false)
{
    const ExactMatcher exact(pair, !identical && !fixedRows);
    const Placement none {VerticalAlignment {}, true, true, true};
    // Only blocks that stayed changed (a caret, a spinner in a sidebar);
    // unless what changed is no spot and the content repeats by a move
    // (lines that are all the same): then only the rows that scrolled in or
    // out at its edges differ, too few to tell blocks that moved from ones
    // that stayed. Where the blocks, read as moving, fit at an offset that
    // moves them, they are placed so, and no move is one placement of them.
    if (!exact.anyMoving()) {
        const Band changed = pair.changedRows();
        if (!isSpot(QRect(0, changed.begin, pair.changedWidth(), changed.size()))) {
            const ExactMatcher moving(pair, false);
            std::vector<Placement> placements = placeOver(pair, moving, moving.moving(), {moving.bands()});
            if (std::any_of(
                    placements.begin(), placements.end(), [](const Placement &p) { return p.alignment.offset != 0; }))
                return placements;
        }
        return {none};
    }
    std::vector<std::pair<int, int>> bands;
    if (identical)
        bands = {{0, 0}};
    else if (fixedRows)
        bands = {{fixedRows->begin, pair.height() - fixedRows->end}};
    else
        bands = {exact.bands()};
    const auto [top, bottom] = bands.front();
    // Rows that stayed because they are blank in both pictures may as well
    // have scrolled (a blank stretch): the placements of that reading too.
    if (!fixedRows)
        if (const auto content = exact.contentBands(top, bottom); content != bands.front())
            bands.push_back(content);
    std::vector<Placement> placements
        = placeOver(pair, exact, exact.moving(), bands, identical || fixedRows ? Leeway::edges : Leeway::changingRows);
    // A thumb or a prompt that changed over content that looks the same says
    // it scrolled: no move proves no more than a move by what repeats. (A
    // spot that changed, a caret, says nothing.) Over rows each picture shows
    // once, that fit at no move alone, nothing moved: the thumb was lit where
    // it stands (the pointer over it, a press that missed it). Where the
    // thumb did not move along its track, a move that fits only over a blank
    // band, between rows it reads as staying (a page's header and the first
    // lines under it), is no rival to that; where it moved, the page did.
    const bool fitsMoved = std::any_of(placements.begin(), placements.end(),
        [&](const Placement &p) { return p.alignment.offset != 0 && (p.showsContent || !litInPlace); });
    if (fixedRows && !(pair.changedWidth() <= blinkingSpotSize && pair.changedRows().size() <= blinkingSpotSize))
        for (Placement &placement : placements)
            if (placement.alignment.offset == 0 && (fitsMoved || !placement.distinct))
                placement.proven = placement.distinct = false;
    if (placements.empty() && !identical && !fixedRows)
        placements = placeBesideSideBlocks(pair, exact, bands);
    // Rows that repeat (the same line over and over) look fixed where they
    // stand in both pictures; where that leaves less than half of them to
    // place by, they are read as content, beside what stays at the edges.
    if (placements.empty() && !identical && !fixedRows && 2 * (top + bottom) >= pair.height())
        placements = placeOver(pair, exact, exact.moving(), {{0, 0}}, Leeway::edges);
    if (placements.empty() && pair.spanWidth() <= blinkingSpotSize
        && pair.height() - top - bottom <= blinkingSpotSize) {
        // Too little changed to place (a caret blinked among the rows that
        // move): when the rows still match where they were, nothing moved.
        const std::vector<bool> still = exact.agreeingBlocks({0, pair.height()}, 0);
        if (std::all_of(still.begin(), still.end(), [](bool agrees) { return agrees; }))
            return {none};
    }
    return placements;
}

// `picture` with the columns of `spot` one flat colour from top to bottom.
QImage withoutColumns(const QImage &picture, QRect spot)
{
    QImage covered = picture.copy();
    const QRect columns = QRect(spot.left(), 0, spot.width(), covered.height()).intersected(covered.rect());
    for (int y = 0; y < covered.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(covered.scanLine(y));
        std::fill(row + columns.left(), row + columns.left() + columns.width(), 0xff000000u);
    }
    return covered;
}

} // namespace

QRect differingArea(const QImage &earlierPicture, const QImage &laterPicture)
{
    if (earlierPicture.size() != laterPicture.size())
        return {};
    const QImage earlier = as32Bit(earlierPicture);
    const QImage later = as32Bit(laterPicture.convertToFormat(earlier.format()));
    QRect area;
    const int width = earlier.width();
    for (int y = 0; y < earlier.height(); ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(earlier.constScanLine(y));
        const auto *b = reinterpret_cast<const quint32 *>(later.constScanLine(y));
        if (std::memcmp(a, b, size_t(width) * 4) == 0)
            continue;
        int left = 0;
        while (a[left] == b[left])
            ++left;
        int right = width;
        while (a[right - 1] == b[right - 1])
            --right;
        area = area.united(QRect(left, y, right - left, 1));
    }
    return area;
}

bool changedWhereItStands(const QImage &earlierPicture, const QImage &laterPicture, QRect area)
{
    if (area.height() < 2 || earlierPicture.size() != laterPicture.size()
        || !earlierPicture.rect().contains(area))
        return false;
    const QImage earlier = as32Bit(earlierPicture);
    const QImage later = as32Bit(laterPicture.convertToFormat(earlier.format()));
    const size_t bytes = size_t(area.width()) * 4;
    auto row = [&](const QImage &picture, int y) { return picture.constScanLine(y) + size_t(area.left()) * 4; };
    // A shift that matches at least two rows: a thumb that moved shows its
    // rows again where it went.
    for (int shift = 1; shift <= area.height() - 2; ++shift)
        for (const int move : {shift, -shift}) {
            bool same = true;
            for (int y = area.top(); y <= area.bottom() && same; ++y)
                if (y - move >= area.top() && y - move <= area.bottom())
                    same = std::memcmp(row(later, y), row(earlier, y - move), bytes) == 0;
            if (same)
                return false;
        }
    return true;
}

std::vector<Placement> placeVertically(const QImage &earlierPicture, const QImage &laterPicture, QRect blinking)
{
    if (earlierPicture.isNull() || laterPicture.isNull() || earlierPicture.size() != laterPicture.size())
        return {};
    const QImage earlier
        = blinking.isEmpty() ? as32Bit(earlierPicture) : withoutColumns(as32Bit(earlierPicture), blinking);
    const QImage later = blinking.isEmpty() ? as32Bit(laterPicture) : withoutColumns(as32Bit(laterPicture), blinking);
    Pair pair(earlier, later);
    const bool identical = !pair.findChangedColumns();
    if (identical) {
        pair.useAllColumns();
        return placeExactly(pair, true);
    }
    if (looksNoisy(earlier, later)) {
        if (const std::optional<VerticalAlignment> alignment = alignUnderNoise(pair))
            return {{*alignment, true, true, true}};
        return {};
    }
    // Content that stayed, or repeats, or is blank, under a thumb or a
    // prompt that changed: placed by the rest. A scroll bar alone never
    // places anything; a band of rows may be content after all (one line
    // of text on a blank page), which places itself first.
    std::optional<Pair::FixedChanges> fixed = pair.onlyFixedPartsChanged();
    if (!fixed || !fixed->barsOnly) {
        pair.useChangedColumns();
        std::vector<Placement> placements = placeExactly(pair, false);
        if (!fixed || std::any_of(placements.begin(), placements.end(), [](const Placement &p) {
                return p.proven && p.alignment.offset != 0;
            }))
            return placements;
        fixed = pair.onlyFixedPartsChanged();
    }
    return placeExactly(
        pair, false, fixed->rows, changedWhereItStands(earlier, later, differingArea(earlier, later)));
}

std::optional<VerticalAlignment> alignVertically(const QImage &earlier, const QImage &later)
{
    return chooseAlone(placeVertically(earlier, later));
}

std::optional<VerticalAlignment> chooseAlone(const std::vector<Placement> &placements)
{
    std::vector<const Placement *> proven;
    for (const Placement &placement : placements)
        if (placement.proven)
            proven.push_back(&placement);
    if (proven.size() == 1)
        return proven.front()->alignment;
    const Placement *distinct = nullptr;
    for (const Placement *placement : proven) {
        if (!placement->distinct)
            continue;
        if (distinct)
            return std::nullopt;
        distinct = placement;
    }
    if (distinct)
        return distinct->alignment;
    return std::nullopt;
}

} // namespace framelark
