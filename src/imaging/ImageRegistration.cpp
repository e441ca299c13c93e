#include "imaging/ImageRegistration.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framelark {

namespace {

// Fewer shared rows than this prove nothing about an offset.
constexpr int minOverlapRows = 16;
// Shared rows that show something other than the background, at least: a
// page's blank rows and line gaps match at any offset, so they prove none.
// Compared by brightness, under noise, two lines of text are asked for.
constexpr int minContentRows = 12;
constexpr int minContentRowsUnderNoise = 24;
// Where the content repeats, a placement whose shared rows hold this many
// rows the earlier picture shows only once (a heading, a rule among table
// rows) stands out from those that match repeated rows alone.
constexpr int minDistinctRows = 3;
// Of what the shared rows show, this share must lie in blocks that follow
// the offset; the rest may be a scroll bar or a changed spot.
constexpr double followingShare = 2.0 / 3.0;
// A second offset the content also follows, backed by this share of the
// best one's rows or more, makes the best one a guess.
constexpr double rivalShare = 0.5;
// Columns are compared in blocks, so that a scroll bar or a blinking caret
// spoils one block of a row, not the whole row.
constexpr int blockWidth = 64;
constexpr int maxBlocks = 16;
// A block follows the content when this share of its shared rows that show
// something match.
constexpr double agreeingShare = 0.9;
// Brightness is r + 2g + b (0 to 1020). Two rows whose blocks differ by at
// most this much per pixel on average count as the same row under noise;
// as evidence of an offset, rows must agree more closely than that, or two
// lines of text that differ in a digit or two pass for one.
constexpr int sameRowTolerance = 12;
constexpr int matchTolerance = 6;
// The best brightness match may differ by this much per pixel at most, and
// must be clearly better than a typical offset, or the picture has nothing
// to align by.
constexpr double maxMatchCost = 24.0;
constexpr double distinctness = 0.5;
// Rows summed, and columns of blocks, for the coarse brightness search, and
// the step between the offsets it tries; how many of its best places are
// looked at row by row, and how far around them.
constexpr int coarseRows = 4;
constexpr int coarseColumns = 4;
constexpr int coarseStep = 2;
constexpr int coarseCandidates = 6;
constexpr int fineReach = 2;

constexpr quint64 prime1 = 0x9E3779B97F4A7C15ull;
constexpr quint64 prime2 = 0xBF58476D1CE4E5B9ull;

inline quint64 rotl(quint64 v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

inline quint64 absorb(quint64 h, quint64 v)
{
    return rotl(h ^ (v * prime1), 29) * prime2;
}

// A 64-bit hash of `n` pixels; two lanes keep the multiplier busy.
quint64 hashPixels(const quint32 *pixels, int n, quint64 seed)
{
    quint64 lane1 = seed ^ prime1;
    quint64 lane2 = seed * prime2 + quint64(n);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 a;
        quint64 b;
        std::memcpy(&a, pixels + i, sizeof a);
        std::memcpy(&b, pixels + i + 2, sizeof b);
        lane1 = absorb(lane1, a);
        lane2 = absorb(lane2, b);
    }
    for (; i < n; ++i)
        lane1 = absorb(lane1, pixels[i]);
    quint64 h = lane1 ^ rotl(lane2, 17);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

int brightness(const quint32 *pixels, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 p = pixels[i];
        sum += int(((p >> 16) & 0xff) + ((p >> 7) & 0x1fe) + (p & 0xff));
    }
    return sum;
}

// The two pictures as rows of pixels, cut into column blocks.
class Pair
{
public:
    Pair(const QImage &earlier, const QImage &later)
        : m_earlier(earlier)
        , m_later(later)
        , m_width(earlier.width())
        , m_height(earlier.height())
    { }

    int width() const { return m_width; }
    int height() const { return m_height; }
    const quint32 *earlierRow(int y) const { return reinterpret_cast<const quint32 *>(m_earlier.constScanLine(y)); }
    const quint32 *laterRow(int y) const { return reinterpret_cast<const quint32 *>(m_later.constScanLine(y)); }

    // The smallest column range holding every pixel that differs: columns
    // outside it are the same in every row (sidebars, margins), and they
    // would make rows that moved look different. False when nothing differs.
    bool findChangedColumns()
    {
        int left = m_width;
        int right = 0;
        for (int y = 0; y < m_height; ++y) {
            const quint32 *a = earlierRow(y);
            const quint32 *b = laterRow(y);
            if (std::memcmp(a, b, size_t(m_width) * 4) == 0)
                continue;
            int l = 0;
            while (l < left && a[l] == b[l])
                ++l;
            left = std::min(left, l);
            int r = m_width;
            while (r > right && a[r - 1] == b[r - 1])
                --r;
            right = std::max(right, r);
        }
        if (left >= right)
            return false;
        trimScrollBars(left, right);
        divide(left, right);
        return true;
    }

    // Every column, for two pictures that are the same.
    void useAllColumns() { divide(0, m_width); }

    // The same under noise, where every column differs a little: the
    // columns whose brightness differs by more than noise, in a sample of
    // rows. False when none does.
    bool findMovingColumns()
    {
        std::vector<int> difference(size_t(m_width), 0);
        int rows = 0;
        for (int y = 0; y < m_height; y += sampleStep, ++rows) {
            const quint32 *a = earlierRow(y);
            const quint32 *b = laterRow(y);
            for (int x = 0; x < m_width; ++x)
                difference[size_t(x)] += std::abs(brightness(a + x, 1) - brightness(b + x, 1));
        }
        const int noise = sameRowTolerance * rows;
        int left = 0;
        while (left < m_width && difference[size_t(left)] <= noise)
            ++left;
        int right = m_width;
        while (right > left && difference[size_t(right - 1)] <= noise)
            --right;
        if (left >= right)
            return false;
        divide(left, right);
        return true;
    }

    int blocks() const { return m_blocks; }
    int blockLeft(int k) const { return m_edges[size_t(k)]; }
    int blockWidthOf(int k) const { return m_edges[size_t(k) + 1] - m_edges[size_t(k)]; }
    int spanWidth() const { return m_edges.back() - m_edges.front(); }

    // Per row and block, earlier picture then later: index y * blocks + k.
    template<typename T, typename Measure> void measure(std::vector<T> &earlier, std::vector<T> &later, Measure f) const
    {
        earlier.resize(size_t(m_height) * size_t(m_blocks));
        later.resize(earlier.size());
        for (int y = 0; y < m_height; ++y) {
            const quint32 *a = earlierRow(y);
            const quint32 *b = laterRow(y);
            for (int k = 0; k < m_blocks; ++k) {
                const size_t i = size_t(y) * size_t(m_blocks) + size_t(k);
                earlier[i] = f(a + blockLeft(k), blockWidthOf(k), k);
                later[i] = f(b + blockLeft(k), blockWidthOf(k), k);
            }
        }
    }

private:
    // Rows in the sample that finds moving columns under noise.
    static constexpr int sampleStep = 8;
    // A scroll bar at an edge of the moving part is at most this wide, and
    // each of its columns changes colour this often from top to bottom at
    // most (arrows, the thumb and its edges); a column of text or of line
    // numbers changes far more often.
    static constexpr int scrollBarWidth = 40;
    static constexpr int scrollBarChanges = 12;

    bool barLike(int x) const
    {
        for (const QImage *picture : {&m_earlier, &m_later}) {
            int changes = 0;
            quint32 previous = reinterpret_cast<const quint32 *>(picture->constScanLine(0))[x];
            for (int y = 1; y < m_height && changes <= scrollBarChanges; ++y) {
                const quint32 pixel = reinterpret_cast<const quint32 *>(picture->constScanLine(y))[x];
                changes += pixel != previous ? 1 : 0;
                previous = pixel;
            }
            if (changes > scrollBarChanges)
                return false;
        }
        return true;
    }

    // Leaves out a scroll bar at either edge of the changed columns: its
    // thumb moves by its own measure, and no offset of the content fits it.
    // A strip is left out only where more than twice its width stays.
    void trimScrollBars(int &left, int &right) const
    {
        int r = right;
        while (r > left && right - r < scrollBarWidth && barLike(r - 1))
            --r;
        if (r < right && r - left > 2 * (right - r))
            right = r;
        int l = left;
        while (l < right && l - left < scrollBarWidth && barLike(l))
            ++l;
        if (l > left && right - l > 2 * (l - left))
            left = l;
    }

    void divide(int left, int right)
    {
        const int span = right - left;
        m_blocks = std::clamp(span / blockWidth, 1, maxBlocks);
        m_edges.resize(size_t(m_blocks) + 1);
        for (int k = 0; k <= m_blocks; ++k)
            m_edges[size_t(k)] = left + int(qint64(span) * k / m_blocks);
    }

    const QImage &m_earlier;
    const QImage &m_later;
    int m_width;
    int m_height;
    int m_blocks = 0;
    std::vector<int> m_edges;
};

// Rows at the top and at the bottom where `same(y)` holds.
template<typename Same> std::pair<int, int> fixedBands(int height, Same same)
{
    int top = 0;
    while (top < height && same(top))
        ++top;
    int bottom = 0;
    while (bottom < height - top && same(height - 1 - bottom))
        ++bottom;
    return {top, bottom};
}

struct Band {
    int begin = 0;
    int end = 0;
    int size() const { return end - begin; }
};

// Rows y of the later picture whose row y + offset lies in the band of both.
Band overlap(const Band &band, int offset)
{
    return {std::max(band.begin, band.begin - offset), std::min(band.end, band.end - offset)};
}

// Blocks whose content stays where it was in at least the share of rows a
// following block needs: a fixed sidebar or panel, which no scrolling moves
// and which would outweigh the page beside it. `shows(earlier, y, k)`.
template<typename Same, typename Shows> std::vector<bool> stillBlocks(int height, int blocks, Same same, Shows shows)
{
    std::vector<bool> still(size_t(blocks), false);
    for (int k = 0; k < blocks; ++k) {
        int content = 0;
        int matching = 0;
        for (int y = 0; y < height; ++y) {
            if (!shows(true, y, k) && !shows(false, y, k))
                continue;
            ++content;
            matching += same(y, y, k) ? 1 : 0;
        }
        still[size_t(k)] = content > 0 && matching >= agreeingShare * content;
    }
    return still;
}

// What the shared rows at one offset say about it.
struct Evidence {
    // Shared rows where either picture shows something in some block.
    int contentRows = 0;
    // Blocks whose content matches at the offset; a block with nothing in
    // the shared rows agrees with any offset.
    std::vector<bool> following;
    // Enough content, and most of it in blocks that follow.
    bool convincing = false;
};

// Weighs `offset` by the content of the shared rows alone: a row-block that
// is background in both pictures (a blank row, a line gap, the empty right
// half of a page) matches at every offset and is left out. `matcher` tells
// which row-blocks show content and which pairs are the same.
template<typename Matcher> Evidence weigh(const Matcher &matcher, const Band &band, int offset)
{
    const int blocks = matcher.blocks();
    Evidence evidence;
    evidence.following.assign(size_t(blocks), false);
    const Band shared = overlap(band, offset);
    if (shared.size() < minOverlapRows)
        return evidence;
    std::vector<int> content(size_t(blocks), 0);
    std::vector<int> matching(size_t(blocks), 0);
    for (int y = shared.begin; y < shared.end; ++y) {
        bool any = false;
        for (int k = 0; k < blocks; ++k) {
            if (!matcher.earlierShows(y + offset, k) && !matcher.laterShows(y, k))
                continue;
            any = true;
            ++content[size_t(k)];
            matching[size_t(k)] += matcher.same(y + offset, y, k) ? 1 : 0;
        }
        evidence.contentRows += any ? 1 : 0;
    }
    int total = 0;
    int followed = 0;
    for (int k = 0; k < blocks; ++k) {
        const int shown = content[size_t(k)];
        total += shown;
        if (matching[size_t(k)] >= agreeingShare * shown) {
            evidence.following[size_t(k)] = true;
            followed += shown;
        }
    }
    evidence.convincing = evidence.contentRows >= matcher.minContentRows() && followed >= followingShare * total;
    return evidence;
}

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
    bool same(int earlierRow, int laterRow, int k) const
    {
        return m_earlier[index(earlierRow, k)] == m_later[index(laterRow, k)];
    }
    bool earlierShows(int y, int k) const { return shows(m_earlier[index(y, k)], k); }
    bool laterShows(int y, int k) const { return shows(m_later[index(y, k)], k); }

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

    // Every offset at which all shared rows of the band are the same in the
    // blocks that move, with the shared rows that show something there.
    struct Fit {
        int offset = 0;
        int contentRows = 0;
        // Shared rows with content that the earlier picture shows once.
        int distinctRows = 0;
    };
    std::vector<Fit> fits(const Band &band) const
    {
        std::vector<Fit> found;
        const int reach = band.size() - minOverlapRows;
        if (reach < 0)
            return found;
        // One hash per row over the moving blocks, and whether it shows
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
                if (m_still[size_t(k)])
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
            int content = 0;
            int y = shared.begin;
            for (; y < shared.end && earlier[size_t(y + d)] == later[size_t(y)]; ++y)
                content += (earlierShown[size_t(y + d)] | laterShown[size_t(y)]) ? 1 : 0;
            if (y == shared.end)
                found.push_back({d, content, 0});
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
                for (int y = shared.begin; y < shared.end; ++y)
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

private:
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
};

class BrightnessMatcher
{
public:
    explicit BrightnessMatcher(const Pair &pair)
        : m_pair(pair)
        , m_blocks(pair.blocks())
    {
        pair.measure(m_earlier, m_later, [](const quint32 *pixels, int n, int) { return brightness(pixels, n); });
        findBackgrounds();
        // Under noise a fixed sidebar differs in every pixel and is not
        // left out with the columns that stayed: leave its blocks out here.
        const std::vector<bool> still = stillBlocks(pair.height(), m_blocks,
            [&](int e, int l, int k) { return same(e, l, k); },
            [&](bool earlier, int y, int k) { return earlier ? earlierShows(y, k) : laterShows(y, k); });
        for (int k = 0; k < m_blocks; ++k)
            if (still[size_t(k)])
                for (int y = 0; y < pair.height(); ++y)
                    m_earlierShows[index(y, k)] = m_laterShows[index(y, k)] = 0;
    }

    int blocks() const { return m_blocks; }
    int minContentRows() const { return minContentRowsUnderNoise; }
    bool same(int earlierRow, int laterRow, int k) const
    {
        return std::abs(m_earlier[index(earlierRow, k)] - m_later[index(laterRow, k)])
            <= matchTolerance * m_pair.blockWidthOf(k);
    }
    bool earlierShows(int y, int k) const { return m_earlierShows[index(y, k)]; }
    bool laterShows(int y, int k) const { return m_laterShows[index(y, k)]; }

    std::pair<int, int> bands() const
    {
        return fixedBands(m_pair.height(), [&](int y) {
            for (int k = 0; k < m_blocks; ++k)
                if (std::abs(m_earlier[index(y, k)] - m_later[index(y, k)]) > tolerance(k))
                    return false;
            return true;
        });
    }

    std::optional<int> search(const Band &band) const
    {
        const int reach = band.size() - minOverlapRows;
        if (reach < 0)
            return std::nullopt;

        // Coarse: every other offset, with rows summed in groups of four and
        // the blocks in a few wide columns; the cost is taken over the groups
        // that show something. The earlier picture's groups stand still, the
        // later picture's slide, so an offset is never more than a row away
        // from one tried with whole groups.
        // Always four columns (some empty when there are fewer blocks), so
        // the inner loop has a fixed length and no branches.
        constexpr int columns = coarseColumns;
        const int used = std::min(m_blocks, columns);
        auto columnOf = [&](int k) { return k * used / m_blocks; };
        std::array<int, columns> groupPixels {};
        for (int k = 0; k < m_blocks; ++k)
            groupPixels[size_t(columnOf(k))] += coarseRows * m_pair.blockWidthOf(k);
        const int rows = band.size();
        // Per row and column: brightness, and whether it shows something.
        std::vector<int> earlierRows(size_t(rows) * columns, 0);
        std::vector<int> laterRows(earlierRows.size(), 0);
        std::vector<int> earlierShown(earlierRows.size(), 0);
        std::vector<int> laterShown(earlierRows.size(), 0);
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < m_blocks; ++k) {
                const size_t from = index(band.begin + r, k);
                const size_t to = size_t(r) * columns + size_t(columnOf(k));
                earlierRows[to] += m_earlier[from];
                laterRows[to] += m_later[from];
                earlierShown[to] |= m_earlierShows[from];
                laterShown[to] |= m_laterShows[from];
            }
        // Groups of four rows starting at every row.
        const int starts = rows - coarseRows + 1;
        std::vector<int> earlierGroups(size_t(starts) * columns, 0);
        std::vector<int> laterGroups(earlierGroups.size(), 0);
        std::vector<int> earlierGroupShown(earlierGroups.size(), 0);
        std::vector<int> laterGroupShown(earlierGroups.size(), 0);
        for (int y = 0; y < starts; ++y)
            for (int r = 0; r < coarseRows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const size_t from = size_t(y + r) * columns + size_t(c);
                    const size_t to = size_t(y) * columns + size_t(c);
                    earlierGroups[to] += earlierRows[from];
                    laterGroups[to] += laterRows[from];
                    earlierGroupShown[to] |= earlierShown[from];
                    laterGroupShown[to] |= laterShown[from];
                }
        struct Candidate {
            double cost;
            int offset;
        };
        std::vector<Candidate> coarse;
        for (int d = -reach; d <= reach; d += coarseStep) {
            // Earlier groups at whole multiples of four, met by the later
            // rows that show the same place.
            qint64 sum = 0;
            qint64 pixels = 0;
            int shownGroups = 0;
            const int first = std::max(0, d) + ((coarseRows - std::max(0, d) % coarseRows) % coarseRows);
            for (int e = first; e < starts && e - d < starts; e += coarseRows) {
                const int *earlierGroup = earlierGroups.data() + size_t(e) * columns;
                const int *laterGroup = laterGroups.data() + size_t(e - d) * columns;
                const int *earlierFlags = earlierGroupShown.data() + size_t(e) * columns;
                const int *laterFlags = laterGroupShown.data() + size_t(e - d) * columns;
                int shown = 0;
                int groupSum = 0;
                int groupPixelsShown = 0;
                for (int c = 0; c < columns; ++c) {
                    const int flag = earlierFlags[c] | laterFlags[c];
                    shown |= flag;
                    groupSum += flag * std::abs(earlierGroup[c] - laterGroup[c]);
                    groupPixelsShown += flag * groupPixels[size_t(c)];
                }
                sum += groupSum;
                pixels += groupPixelsShown;
                shownGroups += shown;
            }
            if (shownGroups * coarseRows < minContentRowsUnderNoise)
                continue;
            coarse.push_back({double(sum) / double(pixels), d});
        }
        if (coarse.empty())
            return std::nullopt;
        std::sort(coarse.begin(), coarse.end(), [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
        const double typical = coarse[coarse.size() / 2].cost;
        // The best few places, each a few rows from the others: the offsets
        // right beside a good one are nearly as good and say nothing new.
        std::vector<Candidate> places;
        for (const Candidate &candidate : coarse) {
            if (places.size() == size_t(coarseCandidates))
                break;
            if (std::none_of(places.begin(), places.end(),
                    [&](const Candidate &p) { return std::abs(p.offset - candidate.offset) <= coarseRows; }))
                places.push_back(candidate);
        }

        // Fine: every row around the best coarse offsets. Near one coarse
        // offset the cheapest convincing offset is the one; between them,
        // the one whose content agrees over the most rows, since a wrong
        // offset can only ever agree with a bit of repeated content.
        struct Found {
            int offset = 0;
            double cost = -1;
            int contentRows = 0;
        };
        std::vector<Found> found;
        const std::vector<bool> allBlocks(size_t(m_blocks), true);
        for (const Candidate &place : places) {
            int best = place.offset;
            double bestCost = -1;
            for (int d = place.offset - fineReach; d <= place.offset + fineReach; ++d) {
                if (std::abs(d) > reach || overlap(band, d).size() < minOverlapRows)
                    continue;
                const double cost = fineCost(band, d, allBlocks);
                if (bestCost < 0 || cost < bestCost || (cost == bestCost && std::abs(d) < std::abs(best))) {
                    best = d;
                    bestCost = cost;
                }
            }
            if (bestCost < 0)
                continue;
            const Evidence evidence = weigh(*this, band, best);
            if (!evidence.convincing)
                continue;
            const double cost = fineCost(band, best, evidence.following);
            if (cost <= maxMatchCost && cost <= distinctness * typical)
                found.push_back({best, cost, evidence.contentRows});
        }
        // Coarse offsets next to each other find the same place: the
        // cheapest finding of it stands.
        std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.cost < b.cost; });
        for (size_t i = 0; i < found.size(); ++i)
            found.erase(std::remove_if(found.begin() + std::ptrdiff_t(i) + 1, found.end(),
                            [&](const Found &f) { return std::abs(f.offset - found[i].offset) <= coarseRows; }),
                found.end());
        if (found.empty())
            return std::nullopt;
        std::stable_sort(found.begin(), found.end(),
            [](const Found &a, const Found &b) { return a.contentRows > b.contentRows; });
        for (size_t i = 1; i < found.size(); ++i)
            if (std::abs(found[i].offset - found[0].offset) > coarseRows
                && found[i].contentRows >= rivalShare * found[0].contentRows)
                return std::nullopt;
        return found[0].offset;
    }

private:
    size_t index(int y, int k) const { return size_t(y) * size_t(m_blocks) + size_t(k); }
    int tolerance(int k) const { return sameRowTolerance * m_pair.blockWidthOf(k); }

    // The mean difference per pixel of the shared rows' content, in the
    // blocks given.
    double fineCost(const Band &band, int offset, const std::vector<bool> &following) const
    {
        const Band shared = overlap(band, offset);
        qint64 sum = 0;
        qint64 pixels = 0;
        for (int y = shared.begin; y < shared.end; ++y)
            for (int k = 0; k < m_blocks; ++k) {
                if (!following[size_t(k)] || (!earlierShows(y + offset, k) && !laterShows(y, k)))
                    continue;
                sum += std::abs(m_earlier[index(y + offset, k)] - m_later[index(y, k)]);
                pixels += m_pair.blockWidthOf(k);
            }
        return pixels == 0 ? 0.0 : double(sum) / double(pixels);
    }

    // A row-block shows something when it is off its block's median
    // brightness (the background, on a page) by more than noise.
    void findBackgrounds()
    {
        m_earlierShows.assign(m_earlier.size(), 0);
        m_laterShows.assign(m_later.size(), 0);
        std::vector<int> column(size_t(m_pair.height()) * 2);
        for (int k = 0; k < m_blocks; ++k) {
            for (int y = 0; y < m_pair.height(); ++y) {
                column[size_t(y) * 2] = m_earlier[index(y, k)];
                column[size_t(y) * 2 + 1] = m_later[index(y, k)];
            }
            const auto middle = column.begin() + std::ptrdiff_t(column.size() / 2);
            std::nth_element(column.begin(), middle, column.end());
            const int background = *middle;
            for (int y = 0; y < m_pair.height(); ++y) {
                m_earlierShows[index(y, k)] = char(std::abs(m_earlier[index(y, k)] - background) > tolerance(k));
                m_laterShows[index(y, k)] = char(std::abs(m_later[index(y, k)] - background) > tolerance(k));
            }
        }
    }

    const Pair &m_pair;
    int m_blocks;
    std::vector<int> m_earlier;
    std::vector<int> m_later;
    std::vector<char> m_earlierShows;
    std::vector<char> m_laterShows;
};

// Whether the pictures carry noise (or are photographs): screen pictures
// are mostly flat, so most pixels equal the one beside them, and noise
// leaves almost none that do. Judged on a sample of rows.
bool looksNoisy(const QImage &earlier, const QImage &later)
{
    constexpr int sampleRows = 16;
    qint64 equal = 0;
    qint64 compared = 0;
    for (const QImage *picture : {&earlier, &later}) {
        const int step = std::max(1, picture->height() / sampleRows);
        for (int y = 0; y < picture->height(); y += step) {
            const auto *row = reinterpret_cast<const quint32 *>(picture->constScanLine(y));
            for (int x = 1; x < picture->width(); ++x)
                equal += ((row[x] ^ row[x - 1]) & 0xffffff) == 0 ? 1 : 0;
            compared += picture->width() - 1;
        }
    }
    return equal * 16 < compared;
}

// Compares rows by their brightness, leaving out the columns that only the
// noise changed (a fixed sidebar), as the exact comparison leaves out the
// columns that stayed the same.
std::optional<VerticalAlignment> alignUnderNoise(Pair &pair)
{
    if (!pair.findMovingColumns())
        return VerticalAlignment {};
    const BrightnessMatcher brightness(pair);
    const auto [looseTop, looseBottom] = brightness.bands();
    if (looseTop >= pair.height())
        return VerticalAlignment {};
    const std::optional<int> offset = brightness.search({looseTop, pair.height() - looseBottom});
    if (!offset)
        return std::nullopt;
    if (*offset == 0)
        return VerticalAlignment {};
    return VerticalAlignment {*offset, looseTop, looseBottom};
}

QImage as32Bit(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// Every placement of two pictures without noise: whole rows of the moving
// blocks must match, so that the one block that differs (a section's
// number, a line number) rules a placement out however many agree.
std::vector<Placement> placeExactly(Pair &pair, bool identical)
{
    const ExactMatcher exact(pair, !identical);
    const Placement none {VerticalAlignment {}, true, true};
    // Only blocks that stayed changed (a caret, a spinner in a sidebar).
    if (!exact.anyMoving())
        return {none};
    const auto [top, bottom] = identical ? std::pair {0, 0} : exact.bands();
    std::vector<Placement> placements;
    auto place = [&](int fixedTop, int fixedBottom) {
        for (const auto &fit : exact.fits({fixedTop, pair.height() - fixedBottom})) {
            if (std::any_of(placements.begin(), placements.end(),
                    [&](const Placement &p) { return p.alignment.offset == fit.offset; }))
                continue;
            const VerticalAlignment alignment
                = fit.offset == 0 ? VerticalAlignment {} : VerticalAlignment {fit.offset, fixedTop, fixedBottom};
            placements.push_back(
                {alignment, fit.contentRows >= minContentRows, fit.distinctRows >= minDistinctRows});
        }
    };
    place(top, bottom);
    // Rows that stayed because they are blank in both pictures may as well
    // have scrolled (a blank stretch): the placements of that reading too.
    const auto [contentTop, contentBottom] = exact.contentBands(top, bottom);
    if (contentTop != top || contentBottom != bottom)
        place(contentTop, contentBottom);
    std::sort(placements.begin(), placements.end(),
        [](const Placement &a, const Placement &b) { return a.alignment.offset < b.alignment.offset; });
    // A caret or a spinner is at most this tall and wide.
    constexpr int smallChange = 48;
    if (placements.empty() && pair.spanWidth() <= smallChange && pair.height() - top - bottom <= smallChange) {
        // Too little changed to place (a caret blinked among the rows that
        // move): when the rows still match where they were, nothing moved.
        const std::vector<bool> still = exact.agreeingBlocks({0, pair.height()}, 0);
        if (std::all_of(still.begin(), still.end(), [](bool agrees) { return agrees; }))
            return {none};
    }
    return placements;
}

} // namespace

std::vector<Placement> placeVertically(const QImage &earlierPicture, const QImage &laterPicture)
{
    if (earlierPicture.isNull() || laterPicture.isNull() || earlierPicture.size() != laterPicture.size())
        return {};
    const QImage earlier = as32Bit(earlierPicture);
    const QImage later = as32Bit(laterPicture);
    Pair pair(earlier, later);
    const bool identical = !pair.findChangedColumns();
    if (identical)
        pair.useAllColumns();
    else if (looksNoisy(earlier, later)) {
        if (const std::optional<VerticalAlignment> alignment = alignUnderNoise(pair))
            return {{*alignment, true, true}};
        return {};
    }
    return placeExactly(pair, identical);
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
