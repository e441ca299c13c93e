#include "imaging/ImageRegistration.h"

#include "imaging/RegistrationPair.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

namespace framelark {

namespace {

using namespace registration;

// What may differ between the rows two pictures share at an offset.
enum class Leeway {
    // Nothing: every shared row matches.
    none,
    // A few rows at the band's edges that changed in place (a prompt, a
    // shadow), and a few that stayed where they were in the window.
    changingRows,
    // Rows at the band's edges however many, for pictures whose content is
    // the same or repeats: what stays (a header, a footer) matches at no
    // offset but none, and is never placed.
    edges,
};

class ExactMatcher
{
public:
    // `findStill`: leave out the blocks that stayed where they were; never
    // for two pictures that are the same, where every block stayed.
    ExactMatcher(const Pair &pair, bool findStill)
        : m_pair(pair)
        , m_blocks(pair.blocks())
    {
        pair.measure(m_earlier, m_later,
            [](const quint32 *pixels, int n, int k) { return hashPixels(pixels, n, quint64(k) + 1); });
        findBackgrounds();
        m_still.assign(size_t(m_blocks), false);
        if (findStill)
            m_still = stillBlocks(pair.height(), m_blocks, [&](int e, int l, int k) { return same(e, l, k); },
            [&](bool earlier, int y, int k) { return earlier ? earlierShows(y, k) : laterShows(y, k); });
    }

    int blocks() const { return m_blocks; }
    int minContentRows() const { return framelark::minContentRows; }
    bool isStill(int k) const { return m_still[size_t(k)]; }
    bool same(int earlierRow, int laterRow, int k) const
    {
        return m_earlier[index(earlierRow, k)] == m_later[index(laterRow, k)];
    }
    bool earlierShows(int y, int k) const { return shows(m_earlier[index(y, k)], k); }
    bool laterShows(int y, int k) const { return shows(m_later[index(y, k)], k); }

    // The blocks that move: every block but the still ones.
    std::vector<bool> moving() const
    {
        std::vector<bool> used(size_t(m_blocks), false);
        for (int k = 0; k < m_blocks; ++k)
            used[size_t(k)] = !m_still[size_t(k)];
        return used;
    }

    // Rows at the top and the bottom that stayed where they were in every
    // block that moves.
    std::pair<int, int> bands() const
    {
        return fixedBands(m_pair.height(), [&](int y) {
            for (int k = 0; k < m_blocks; ++k)
                if (!m_still[size_t(k)] && !same(y, y, k))
                    return false;
            return true;
        });
    }

    // An offset at which the shared rows of the band are the same in the
    // blocks compared, but for a few rows at either edge of the band that
    // changed without moving, with the shared rows that show something.
    struct Fit {
        int offset = 0;
        int contentRows = 0;
        // Shared rows with content that the earlier picture shows once.
        int distinctRows = 0;
        // Rows at the top and the bottom of the band that changed in place
        // (a prompt, a status line, a shadow cast on the content, a focus
        // ring on the top line).
        int changingTop = 0;
        int changingBottom = 0;
        // Later rows between them that differ but stayed where they were in
        // the window, in order.
        std::vector<int> stayed;
    };
    // Every such offset for the blocks in `used`, with what `leeway` lets
    // differ.
    std::vector<Fit> fits(const Band &band, const std::vector<bool> &used, Leeway leeway = Leeway::none) const
    {
        const bool changing = leeway == Leeway::changingRows;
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
        for (int y = band.begin; y < band.end; ++y) {
            quint64 e = 0;
            quint64 l = 0;
            char eShows = 0;
            char lShows = 0;
            for (int k = 0; k < m_blocks; ++k) {
                if (!used[size_t(k)])
                    continue;
                e = absorb(e, m_earlier[index(y, k)]);
                l = absorb(l, m_later[index(y, k)]);
                eShows |= char(earlierShows(y, k));
                lShows |= char(laterShows(y, k));
            }
            earlier[size_t(y)] = e;
            later[size_t(y)] = l;
            earlierShown[size_t(y)] = eShows;
            laterShown[size_t(y)] = lShows;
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
            auto passes = [&](int y) { return matches(y) || (changing && stayedInWindow(y)); };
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
                    if (matches(from + i * step)) {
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
            const Band matched {shared.begin + top, shared.end - bottom};
            int content = 0;
            int matching = 0;
            std::vector<int> stayed;
            for (int y = matched.begin; y < matched.end && fitting; ++y) {
                fitting = passes(y) || (changing && marksStayed(y, d, used));
                if (!matches(y)) {
                    stayed.push_back(y);
                    continue;
                }
                ++matching;
                content += (earlierShown[size_t(y + d)] | laterShown[size_t(y)]) ? 1 : 0;
            }
            // What changed in place is a band along the edge of what the
            // pictures share, short of what they share.
            if (matching < minOverlapRows || int(stayed.size()) > quietRows
                || (changing && matching < top + bottom))
                continue;
            if (fitting)
                found.push_back({d, content, 0, top, bottom, std::move(stayed)});
        }
        if (!found.empty()) {
            std::vector<quint64> sorted(earlier.begin() + band.begin, earlier.begin() + band.end);
            std::sort(sorted.begin(), sorted.end());
            auto once = [&](quint64 hash) {
                const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), hash);
                return last - first == 1;
            };
            for (Fit &fit : found) {
                const Band shared = overlap(band, fit.offset);
                for (int y = shared.begin + fit.changingTop; y < shared.end - fit.changingBottom; ++y)
                    fit.distinctRows += earlierShown[size_t(y + fit.offset)] && once(earlier[size_t(y + fit.offset)]) ? 1 : 0;
            }
        }
        return found;
    }

    // The fixed bands less the rows next to the moving part that show
    // nothing in either picture.
    std::pair<int, int> contentBands(int top, int bottom) const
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

    bool anyMoving() const
    {
        return std::find(m_still.begin(), m_still.end(), false) != m_still.end();
    }

    // Blocks whose rows follow the content at `offset`; none agree when too
    // few rows are shared.
    std::vector<bool> agreeingBlocks(const Band &band, int offset) const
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

    // Whether later row `y` differs from earlier row `y + offset`, in the
    // blocks in `used`, only where one of the pictures shows a mark that
    // stayed where it was in the window (a dotted ring around the line at
    // the top, drawn over one line in one picture and another in the other).
    // A mark is a pixel of another colour than most of the row it is
    // compared with, where the other picture has it too.
    bool marksStayed(int y, int offset, const std::vector<bool> &used) const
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

    // Whether block `k` follows the content at `offset` in the rows of `band`
    // the pictures share there (a row that stayed where it was in the
    // window, in either picture, may differ).
    bool followsAt(int k, const Band &band, int offset) const
    {
        const Band shared = overlap(band, offset);
        for (int y = shared.begin; y < shared.end; ++y)
            if (!same(y + offset, y, k) && !same(y, y, k) && !same(y + offset, y + offset, k))
                return false;
        return true;
    }

    // The offsets block `k` fits at alone, each with enough content to prove
    // it: a sidebar that moved by its own measure (it scrolled with the page,
    // then stuck) fits at that.
    std::vector<int> offsetsOf(int k, const Band &band) const
    {
        std::vector<bool> one(size_t(m_blocks), false);
        one[size_t(k)] = true;
        std::vector<int> offsets;
        for (const Leeway leeway : {Leeway::none, Leeway::changingRows}) {
            for (const Fit &fit : fits(band, one, leeway))
                if (fit.contentRows >= framelark::minContentRows)
                    offsets.push_back(fit.offset);
            if (!offsets.empty())
                break;
        }
        return offsets;
    }

private:
    // The colour most of a row's pixels have in the blocks, once looked at.
    quint32 mostOf(bool earlier, int y) const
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

    // Rows that changed in place lie within this many rows of the band's
    // edge, and this many matching rows in a row end them.
    static constexpr int changingEdge = maxChangingRows;
    static constexpr int quietRows = 4;

    size_t index(int y, int k) const { return size_t(y) * size_t(m_blocks) + size_t(k); }
    bool shows(quint64 hash, int k) const
    {
        return !m_still[size_t(k)] && (!m_hasBackground[size_t(k)] || hash != m_background[size_t(k)]);
    }

    // Each block's background: the row of it seen most often in the two
    // pictures (blank, on a page of text), among every fourth row.
    void findBackgrounds()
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

    const Pair &m_pair;
    int m_blocks;
    std::vector<quint64> m_earlier;
    std::vector<quint64> m_later;
    std::vector<quint64> m_background;
    std::vector<bool> m_hasBackground;
    std::vector<bool> m_still;
    mutable std::vector<std::optional<quint32>> m_earlierMost;
    mutable std::vector<std::optional<quint32>> m_laterMost;
};

QImage as32Bit(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The columns outside the blocks compared, [coreLeft, coreRight), as the
// window's own (a sidebar, a scroll bar, which the picture keeps once) or
// the page's (a margin, a line's end). From the core outwards, the first
// column that is the window's and all beyond it are.
class SideColumns
{
public:
    // `changedRows`: the rows where the pictures differ.
    SideColumns(const Pair &pair, Band changedRows, int coreLeft, int coreRight)
        : m_pair(pair)
        , m_changedRows(changedRows)
        , m_coreLeft(coreLeft)
        , m_coreRight(coreRight)
    { }

    // fixedLeft and fixedRight at `alignment`'s offset; the rows `skipped`
    // (in order) stayed where they were in the window and are no content.
    std::pair<int, int> fixedAt(const VerticalAlignment &alignment, const std::vector<int> &skipped)
    {
        const Band rows {alignment.fixedTop, m_pair.height() - alignment.fixedBottom};
        const Band shared = overlap(rows, alignment.offset);
        Looks &looks = looksOver(rows, skipped);
        int left = m_coreLeft;
        while (left > 0 && pageColumn(left - 1, looks, shared, alignment.offset, skipped))
            --left;
        int right = m_coreRight;
        while (right < m_pair.width() && pageColumn(right, looks, shared, alignment.offset, skipped))
            ++right;
        return {left, m_pair.width() - right};
    }

private:
    // Per column, over some rows but the skipped ones: whether it is one
    // colour throughout, and whether it is the same in both pictures (-1
    // where not looked at yet).
    struct Looks {
        Band rows;
        std::vector<int> skipped;
        std::vector<signed char> uniform;
        std::vector<signed char> still;
    };

    Looks &looksOver(Band rows, const std::vector<int> &skipped)
    {
        for (Looks &looks : m_looks)
            if (looks.rows.begin == rows.begin && looks.rows.end == rows.end && looks.skipped == skipped)
                return looks;
        m_looks.push_back({rows, skipped, std::vector<signed char>(size_t(m_pair.width()), -1),
            std::vector<signed char>(size_t(m_pair.width()), -1)});
        return m_looks.back();
    }

    // Looks at the columns of one side of the core, [from, to), row by row.
    void look(Looks &looks, int from, int to) const
    {
        const int width = to - from;
        std::vector<char> uniform(size_t(width), 1);
        std::vector<char> still(size_t(width), 1);
        const quint32 *first = nullptr;
        auto skipped = looks.skipped.begin();
        for (int y = looks.rows.begin; y < looks.rows.end; ++y) {
            if (skipped != looks.skipped.end() && *skipped == y) {
                ++skipped;
                continue;
            }
            const quint32 *e = m_pair.earlierRow(y) + from;
            const quint32 *l = m_pair.laterRow(y) + from;
            if (!first)
                first = e;
            for (int i = 0; i < width; ++i) {
                still[size_t(i)] &= char(e[i] == l[i]);
                uniform[size_t(i)] &= char((e[i] == first[i]) & (l[i] == first[i]));
            }
        }
        for (int i = 0; i < width; ++i) {
            looks.uniform[size_t(from + i)] = uniform[size_t(i)];
            looks.still[size_t(from + i)] = still[size_t(i)];
        }
    }

    void look(Looks &looks, int x) const
    {
        if (looks.uniform[size_t(x)] >= 0)
            return;
        if (x < m_coreLeft)
            look(looks, 0, m_coreLeft);
        else
            look(looks, m_coreRight, m_pair.width());
    }

    // A column is the page's where it is one colour throughout, or follows
    // the content where the two pictures share rows and shows something
    // there, or changed but not as a scroll bar's thumb does. Where it
    // differs there, or stayed while the page moved (a sidebar), or shows
    // a thumb that went the other way, it is not.
    bool pageColumn(int x, Looks &looks, const Band &shared, int d, const std::vector<int> &skipped) const
    {
        look(looks, x);
        if (looks.uniform[size_t(x)])
            return true;
        bool shows = false;
        const quint32 first = m_pair.laterRow(shared.begin)[x];
        for (int y = shared.begin; y < shared.end; ++y) {
            const quint32 later = m_pair.laterRow(y)[x];
            if (std::binary_search(skipped.begin(), skipped.end(), y))
                continue;
            if (m_pair.earlierRow(y + d)[x] != later)
                return false;
            shows = shows || later != first;
        }
        return shows || (!looks.still[size_t(x)] && !thumbLike(x, d));
    }

    // Whether the column shows in each picture, in the rows that changed,
    // what a scroll bar shows: on one background colour (its track), at most
    // a few stretches of other colours (arrows at its ends), one of them as
    // tall as a thumb and as tall in both pictures; and the thumb went the
    // other way than the content moved by `d`, by about the share of `d` that
    // its height is of the track: a thumb goes down when the content goes
    // up. A column of text shows a short stretch for each line it crosses,
    // and a column through cards one for each card, which goes where the
    // content goes.
    bool thumbLike(int x, int d) const
    {
        const std::optional<Thumbs> &thumbs = thumbsOf(x);
        if (!thumbs)
            return false;
        const int went = thumbs->laterTop - thumbs->earlierTop;
        const qint64 expected = qint64(std::abs(d)) * thumbs->height / std::max(1, m_changedRows.size());
        return qint64(went) * d > 0 && std::abs(went) <= 2 * expected + 2;
    }

    // Where column `x` shows a thumb in each picture, as thumbLike() sees it.
    struct Thumbs {
        int earlierTop = 0;
        int laterTop = 0;
        int height = 0;
    };
    const std::optional<Thumbs> &thumbsOf(int x) const
    {
        if (m_thumbs.empty())
            m_thumbs.resize(size_t(m_pair.width()));
        std::optional<std::optional<Thumbs>> &known = m_thumbs[size_t(x)];
        if (!known)
            known = findThumbs(x);
        return *known;
    }

    std::optional<Thumbs> findThumbs(int x) const
    {
        constexpr int maxStretches = 3;
        constexpr int thumbRows = 16;
        const Band rows = m_changedRows;
        std::vector<quint32> colours;
        for (int y = rows.begin; y < rows.end; y += 2) {
            colours.push_back(m_pair.earlierRow(y)[x]);
            colours.push_back(m_pair.laterRow(y)[x]);
        }
        if (colours.empty())
            return std::nullopt;
        const quint32 background = mostCommon(std::move(colours));
        // The thumb of each picture: its first row and its height.
        std::pair<int, int> thumbs[2] = {};
        for (const bool earlier : {true, false}) {
            int stretches = 0;
            int tall = 0;
            int start = -1;
            for (int y = rows.begin; y <= rows.end; ++y) {
                const bool shows
                    = y < rows.end && (earlier ? m_pair.earlierRow(y)[x] : m_pair.laterRow(y)[x]) != background;
                if (shows && start < 0) {
                    start = y;
                    ++stretches;
                } else if (!shows && start >= 0) {
                    if (y - start >= thumbRows) {
                        ++tall;
                        thumbs[earlier ? 0 : 1] = {start, y - start};
                    }
                    start = -1;
                }
            }
            if (stretches > maxStretches || tall != 1)
                return std::nullopt;
        }
        if (std::abs(thumbs[0].second - thumbs[1].second) > 2)
            return std::nullopt;
        return Thumbs {thumbs[0].first, thumbs[1].first, thumbs[0].second};
    }

    const Pair &m_pair;
    Band m_changedRows;
    int m_coreLeft;
    int m_coreRight;
    std::vector<Looks> m_looks;
    mutable std::vector<std::optional<std::optional<Thumbs>>> m_thumbs;
};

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
    // fits at its own offsets beside what stays, and at none too.
    for (const Leeway pass : {Leeway::none, leeway}) {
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
                placements.push_back({alignment, proven, distinct});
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
std::vector<Placement> placeExactly(Pair &pair, bool identical, std::optional<Band> fixedRows = std::nullopt)
{
    const ExactMatcher exact(pair, !identical && !fixedRows);
    const Placement none {VerticalAlignment {}, true, true};
    // Only blocks that stayed changed (a caret, a spinner in a sidebar).
    if (!exact.anyMoving())
        return {none};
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
    // spot that changed, a caret, says nothing.)
    if (fixedRows && !(pair.changedWidth() <= blinkingSpotSize && pair.changedRows().size() <= blinkingSpotSize))
        for (Placement &placement : placements)
            if (placement.alignment.offset == 0)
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
            return {{*alignment, true, true}};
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
    return placeExactly(pair, false, fixed->rows);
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
