#include "imaging/ExactMatcher.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace framelark::registration {

ExactMatcher::ExactMatcher(const Pair &pair, bool findStill)
    : m_pair(pair)
    , m_blocks(pair.blocks())
{
    pair.measure(m_earlier, m_later,
        [](const quint32 *pixels, int n, int k) { return hashPixels(pixels, n, quint64(k) + 1); });
    findBackgrounds();
    findFlatRows();
    m_still.assign(size_t(m_blocks), false);
    if (findStill)
        m_still = stillBlocks(pair.height(), m_blocks, [&](int e, int l, int k) { return same(e, l, k); },
        [&](bool earlier, int y, int k) { return earlier ? earlierShows(y, k) : laterShows(y, k); });
    findFaintRows();
}

std::vector<bool> ExactMatcher::moving() const
{
    std::vector<bool> used(size_t(m_blocks), false);
    for (int k = 0; k < m_blocks; ++k)
        used[size_t(k)] = !m_still[size_t(k)];
    return used;
}

std::pair<int, int> ExactMatcher::bands() const
{
    return fixedBands(m_pair.height(), [&](int y) {
        for (int k = 0; k < m_blocks; ++k)
            if (!m_still[size_t(k)] && !same(y, y, k))
                return false;
        return true;
    });
}

std::vector<ExactMatcher::Fit> ExactMatcher::fits(const Band &band, const std::vector<bool> &used, Leeway leeway) const
{
    const bool displacing = leeway == Leeway::displacedRows;
    const bool changing = leeway == Leeway::changingRows || displacing;
    std::vector<Fit> found;
    const int reach = band.size() - minOverlapRows;
    if (reach < 0)
        return found;
    // One hash per row over the blocks compared, and whether it shows
    // something: a placement must match whole rows.
    std::vector<quint64> earlier(size_t(m_pair.height()));
    std::vector<quint64> later(earlier.size());
    std::vector<char> earlierShown(earlier.size());
    std::vector<char> laterShown(earlier.size());
    // Rows that show more than a colour across: only they prove an offset.
    std::vector<char> earlierDetail(earlier.size());
    std::vector<char> laterDetail(earlier.size());
    // Rows that show nothing but faint rows at the sides (see
    // earlierFaint()): the same stretch of every page of a viewer.
    std::vector<char> earlierFaintOnly(earlier.size());
    std::vector<char> laterFaintOnly(earlier.size());
    for (int y = band.begin; y < band.end; ++y) {
        quint64 e = 0;
        quint64 l = 0;
        char eShows = 0;
        char lShows = 0;
        char eDetail = 0;
        char lDetail = 0;
        char eFaint = 1;
        char lFaint = 1;
        for (int k = 0; k < m_blocks; ++k) {
            if (!used[size_t(k)])
                continue;
            e = absorb(e, m_earlier[index(y, k)]);
            l = absorb(l, m_later[index(y, k)]);
            eShows |= char(earlierShows(y, k));
            lShows |= char(laterShows(y, k));
            eDetail |= char(earlierDetailed(y, k));
            lDetail |= char(laterDetailed(y, k));
            eFaint &= char(!earlierShows(y, k) || earlierFaint(y, k));
            lFaint &= char(!laterShows(y, k) || laterFaint(y, k));
        }
        earlier[size_t(y)] = e;
        later[size_t(y)] = l;
        earlierShown[size_t(y)] = eShows;
        laterShown[size_t(y)] = lShows;
        earlierFaintOnly[size_t(y)] = char(eShows && eFaint);
        laterFaintOnly[size_t(y)] = char(lShows && lFaint);
        earlierDetail[size_t(y)] = char(eDetail && !eFaint);
        laterDetail[size_t(y)] = char(lDetail && !lFaint);
    }
    // Rows of one colour count where they stand in a tall run of rows that
    // show something (a band of colour, whose edges place it); in a short
    // run between blank rows (a page break, a rule) they are a mark that
    // repeats all down the page, as they are between faint rows.
    for (auto [shown, faintOnly, detail] : {std::tuple {&earlierShown, &earlierFaintOnly, &earlierDetail},
             std::tuple {&laterShown, &laterFaintOnly, &laterDetail}})
        for (int y = band.begin; y < band.end;) {
            auto showing = [&](int r) { return (*shown)[size_t(r)] && !(*faintOnly)[size_t(r)]; };
            int end = y;
            while (end < band.end && showing(end))
                ++end;
            if (end - y > maxChangingRows)
                std::fill(detail->begin() + y, detail->begin() + end, char(1));
            y = std::max(end, y + 1);
        }
    for (int d = -reach; d <= reach; ++d) {
        const Band shared = overlap(band, d);
        auto matches = [&](int y) { return earlier[size_t(y + d)] == later[size_t(y)]; };
        // A row that shows something and stayed as it was in the window,
        // in either picture (a focus ring's edge over the line at the
        // top), is no content that moved, and may differ; a few of them.
        auto stayedInWindow = [&](int y) {
            return (earlier[size_t(y)] == later[size_t(y)] && (earlierShown[size_t(y)] | laterShown[size_t(y)]))
                || (earlier[size_t(y + d)] == later[size_t(y + d)]
                    && (earlierShown[size_t(y + d)] | laterShown[size_t(y + d)]));
        };
        // A row of content a row above or below where the move puts it (a
        // line placed on its own and rounded the other way).
        auto rowOff = [&](int y) {
            return (y + d - 1 >= band.begin && earlier[size_t(y + d - 1)] == later[size_t(y)])
                || (y + d + 1 < band.end && earlier[size_t(y + d + 1)] == later[size_t(y)]);
        };
        auto displaced = [&](int y) { return displacing && rowOff(y); };
        auto passes = [&](int y) { return matches(y) || (changing && stayedInWindow(y)) || displaced(y); };
        // The rows well inside the band first: a wrong offset fails there
        // at once. A few rows may differ only in marks that stayed where
        // they were in the window (see marksStayed()), looked at last.
        const int inner = leeway == Leeway::edges ? shared.size() : changing ? changingEdge + quietRows : 0;
        bool fitting = true;
        int unsure = 0;
        for (int y = shared.begin + inner; y < shared.end - inner && fitting; ++y)
            if (!passes(y))
                fitting = changing && ++unsure <= quietRows;
        if (!fitting)
            continue;
        // Rows that changed in place start at the band's edge, as a run
        // of rows that differ or stayed, with at most a few matching ones
        // among them (a prompt over its blank margin, a shadow); matching
        // rows beyond it belong to the content.
        // What stays at the edges under content that repeats (a header,
        // a prompt over its margin) may be as tall as it is, and meet
        // the repeating lines' gaps.
        const int edge = leeway == Leeway::edges ? shared.size() : changingEdge;
        const int quietEnd = leeway == Leeway::edges ? minOverlapRows : quietRows;
        auto changingRows = [&](int from, int step) {
            int run = 0;
            int quiet = 0;
            for (int i = 0; i < std::min(shared.size(), edge + quietEnd) && quiet < quietEnd; ++i) {
                if (matches(from + i * step) || displaced(from + i * step)) {
                    ++quiet;
                } else if (i < edge) {
                    run = i + 1;
                    quiet = 0;
                } else {
                    break;
                }
            }
            return run;
        };
        const bool atEdges = changing || leeway == Leeway::edges;
        const int top = atEdges ? changingRows(shared.begin, 1) : 0;
        const int bottom = atEdges ? changingRows(shared.end - 1, -1) : 0;
        // Content a row off at the band's edge (a line rounded the other way,
        // or the true offset a row from this one) changed in no place: only
        // the displaced rows' share may let it differ.
        if (leeway == Leeway::changingRows) {
            auto offContent = [&](int y) { return !matches(y) && laterShown[size_t(y)] && rowOff(y); };
            bool off = false;
            for (int i = 0; i < top && !off; ++i)
                off = offContent(shared.begin + i);
            for (int i = 0; i < bottom && !off; ++i)
                off = offContent(shared.end - 1 - i);
            if (off)
                continue;
        }
        const Band matched {shared.begin + top, shared.end - bottom};
        int content = 0;
        int matching = 0;
        int displacedRows = 0;
        std::vector<int> stayed;
        for (int y = matched.begin; y < matched.end && fitting; ++y) {
            fitting = passes(y) || (changing && marksStayed(y, d, used));
            if (!matches(y)) {
                if (displaced(y) && !stayedInWindow(y))
                    ++displacedRows;
                else
                    stayed.push_back(y);
                continue;
            }
            ++matching;
            content += (earlierDetail[size_t(y + d)] | laterDetail[size_t(y)]) ? 1 : 0;
        }
        // What changed in place is a band along the edge of what the
        // pictures share, short of what they share.
        if (matching < minOverlapRows || int(stayed.size()) > quietRows
            || (changing && matching < top + bottom) || displacedRows * displacedShare > matched.size())
            continue;
        if (fitting)
            found.push_back({d, content, 0, top, bottom, std::move(stayed)});
    }
    if (!found.empty()) {
        // A row shown once in both pictures: content that repeats (cards
        // alike but for their titles) may fit across a few rows at the
        // edge of one picture, where the other shows those rows again.
        std::vector<quint64> sortedEarlier(earlier.begin() + band.begin, earlier.begin() + band.end);
        std::vector<quint64> sortedLater(later.begin() + band.begin, later.begin() + band.end);
        std::sort(sortedEarlier.begin(), sortedEarlier.end());
        std::sort(sortedLater.begin(), sortedLater.end());
        auto once = [](const std::vector<quint64> &sorted, quint64 hash) {
            const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), hash);
            return last - first == 1;
        };
        for (Fit &fit : found) {
            const Band shared = overlap(band, fit.offset);
            for (int y = shared.begin + fit.changingTop; y < shared.end - fit.changingBottom; ++y) {
                const size_t e = size_t(y + fit.offset);
                const bool distinct = earlierShown[e] && !earlierFaintOnly[e] && once(sortedEarlier, earlier[e])
                    && once(sortedLater, later[size_t(y)]);
                fit.distinctRows += distinct ? 1 : 0;
            }
        }
    }
    return found;
}

std::pair<int, int> ExactMatcher::contentBands(int top, int bottom) const
{
    auto blank = [&](int y) {
        for (int k = 0; k < m_blocks; ++k)
            if (earlierShows(y, k) || laterShows(y, k))
                return false;
        return true;
    };
    while (top > 0 && blank(top - 1))
        --top;
    while (bottom > 0 && blank(m_pair.height() - bottom))
        --bottom;
    return {top, bottom};
}

std::vector<bool> ExactMatcher::agreeingBlocks(const Band &band, int offset) const
{
    std::vector<bool> agreeing(size_t(m_blocks), false);
    const Band shared = overlap(band, offset);
    if (shared.size() < minOverlapRows)
        return agreeing;
    for (int k = 0; k < m_blocks; ++k) {
        int matches = 0;
        for (int y = shared.begin; y < shared.end; ++y)
            matches += same(y + offset, y, k) ? 1 : 0;
        agreeing[size_t(k)] = matches >= agreeingShare * shared.size();
    }
    return agreeing;
}

bool ExactMatcher::marksStayed(int y, int offset, const std::vector<bool> &used) const
{
    const quint32 *later = m_pair.laterRow(y);
    const quint32 *earlier = m_pair.earlierRow(y + offset);
    const quint32 *earlierThere = m_pair.earlierRow(y);
    const quint32 *laterThere = m_pair.laterRow(y + offset);
    for (int k = 0; k < m_blocks; ++k) {
        if (!used[size_t(k)])
            continue;
        const int end = m_pair.blockLeft(k) + m_pair.blockWidthOf(k);
        for (int x = m_pair.blockLeft(k); x < end; ++x) {
            if (later[x] == earlier[x])
                continue;
            if (later[x] == earlierThere[x] && later[x] != mostOf(true, y + offset))
                continue;
            if (earlier[x] == laterThere[x] && earlier[x] != mostOf(false, y))
                continue;
            return false;
        }
    }
    return true;
}

bool ExactMatcher::followsAt(int k, const Band &band, int offset) const
{
    const Band shared = overlap(band, offset);
    for (int y = shared.begin; y < shared.end; ++y)
        if (!same(y + offset, y, k) && !same(y, y, k) && !same(y + offset, y + offset, k))
            return false;
    return true;
}

std::vector<int> ExactMatcher::offsetsOf(int k, const Band &band) const
{
    std::vector<bool> one(size_t(m_blocks), false);
    one[size_t(k)] = true;
    std::vector<int> offsets;
    for (const Leeway leeway : {Leeway::none, Leeway::changingRows}) {
        for (const Fit &fit : fits(band, one, leeway))
            if (fit.contentRows >= registration::minContentRows)
                offsets.push_back(fit.offset);
        if (!offsets.empty())
            break;
    }
    return offsets;
}

void ExactMatcher::findFlatRows()
{
    m_earlierFlat.assign(m_earlier.size(), 0);
    m_laterFlat.assign(m_later.size(), 0);
    // Blank rows are the background and need no look; a row of text leaves
    // the loop at its first letter.
    auto flat = [](const quint32 *pixels, int n) {
        for (int x = 1; x < n; ++x)
            if (pixels[x] != pixels[0])
                return false;
        return true;
    };
    for (int y = 0; y < m_pair.height(); ++y)
        for (int k = 0; k < m_blocks; ++k) {
            const size_t i = index(y, k);
            const int left = m_pair.blockLeft(k);
            const int width = m_pair.blockWidthOf(k);
            const bool background = m_hasBackground[size_t(k)];
            if (!background || m_earlier[i] != m_background[size_t(k)])
                m_earlierFlat[i] = char(flat(m_pair.earlierRow(y) + left, width));
            if (!background || m_later[i] != m_background[size_t(k)])
                m_laterFlat[i] = char(flat(m_pair.laterRow(y) + left, width));
        }
}

void ExactMatcher::findFaintRows()
{
    // A shade: every channel of every pixel within this much of a row next
    // to it. A letter's rows differ from the ones next to them by far more,
    // but where its strokes run straight down.
    constexpr int shade = 2;
    auto near = [](const quint32 *a, const quint32 *b, int n) {
        for (int x = 0; x < n; ++x) {
            const quint32 p = a[x];
            const quint32 q = b[x];
            for (int bits = 0; bits < 24; bits += 8)
                if (std::abs(int((p >> bits) & 0xff) - int((q >> bits) & 0xff)) > shade)
                    return false;
        }
        return true;
    };
    m_earlierFaint.assign(m_earlier.size(), 0);
    m_laterFaint.assign(m_later.size(), 0);
    const int height = m_pair.height();
    for (const int k : {0, m_blocks - 1})
        for (int y = 0; y < height; ++y) {
            const size_t i = index(y, k);
            const int left = m_pair.blockLeft(k);
            const int width = m_pair.blockWidthOf(k);
            for (const bool earlier : {true, false}) {
                if (!(earlier ? earlierDetailed(y, k) : laterDetailed(y, k)))
                    continue;
                auto row = [&](int r) { return (earlier ? m_pair.earlierRow(r) : m_pair.laterRow(r)) + left; };
                const bool faint = (y > 0 && near(row(y), row(y - 1), width))
                    || (y + 1 < height && near(row(y), row(y + 1), width));
                (earlier ? m_earlierFaint : m_laterFaint)[i] = char(faint);
            }
        }
}

quint32 ExactMatcher::mostOf(bool earlier, int y) const
{
    std::vector<std::optional<quint32>> &known = earlier ? m_earlierMost : m_laterMost;
    if (known.empty())
        known.resize(size_t(m_pair.height()));
    if (known[size_t(y)])
        return *known[size_t(y)];
    const quint32 *row = (earlier ? m_pair.earlierRow(y) : m_pair.laterRow(y)) + m_pair.blockLeft(0);
    known[size_t(y)] = mostCommon(std::vector<quint32>(row, row + m_pair.spanWidth()));
    return *known[size_t(y)];
}

void ExactMatcher::findBackgrounds()
{
    constexpr int step = 4;
    m_background.assign(size_t(m_blocks), 0);
    m_hasBackground.assign(size_t(m_blocks), false);
    std::vector<quint64> column;
    column.reserve(size_t(m_pair.height() / step + 1) * 2);
    for (int k = 0; k < m_blocks; ++k) {
        column.clear();
        for (int y = 0; y < m_pair.height(); y += step) {
            column.push_back(m_earlier[index(y, k)]);
            column.push_back(m_later[index(y, k)]);
        }
        std::sort(column.begin(), column.end());
        size_t bestRun = 0;
        for (size_t i = 0; i < column.size();) {
            size_t j = i;
            while (j < column.size() && column[j] == column[i])
                ++j;
            if (j - i > bestRun) {
                bestRun = j - i;
                m_background[size_t(k)] = column[i];
            }
            i = j;
        }
        // A picture with no row that repeats shows something in every row.
        m_hasBackground[size_t(k)] = bestRun > 1;
    }
}

} // namespace framelark::registration
