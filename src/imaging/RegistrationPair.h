#pragma once

// The parts that placing one picture on another by exact rows and placing it
// under noise by brightness share: the pair of pictures cut into column
// blocks, the bands of rows, and how the shared rows at one offset are weighed.

#include "imaging/ImageRegistration.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace framelark::registration {

// Fewer shared rows than this prove nothing about an offset.
inline constexpr int minOverlapRows = 16;
// Shared rows that show something other than the background, at least: a
// page's blank rows and line gaps match at any offset, so they prove none.
// Compared by brightness, under noise, two lines of text are asked for.
inline constexpr int minContentRows = 12;
inline constexpr int minContentRowsUnderNoise = 24;
// Where the content repeats, a placement whose shared rows hold this many
// rows the earlier picture shows only once (a heading, a rule among table
// rows) stands out from those that match repeated rows alone.
inline constexpr int minDistinctRows = 3;
// Of what the shared rows show, this share must lie in blocks that follow
// the offset; the rest may be a scroll bar or a changed spot.
inline constexpr double followingShare = 2.0 / 3.0;
// A second offset the content also follows, backed by this share of the
// best one's rows or more, makes the best one a guess.
inline constexpr double rivalShare = 0.5;
// Rows at the top or the bottom of the part that scrolls that change but do
// not move with it (a prompt or status line, a shadow a fixed bar casts on
// the content, a list's focus ring on its top line) are at most this many.
inline constexpr int maxChangingRows = 48;
// Columns are compared in blocks, so that a scroll bar or a blinking caret
// spoils one block of a row, not the whole row.
inline constexpr int blockWidth = 64;
inline constexpr int maxBlocks = 16;
// A block follows the content when this share of its shared rows that show
// something match.
inline constexpr double agreeingShare = 0.9;
// Brightness is r + 2g + b (0 to 1020). Two rows whose blocks differ by at
// most this much per pixel on average count as the same row under noise;
// as evidence of an offset, rows must agree more closely than that, or two
// lines of text that differ in a digit or two pass for one.
inline constexpr int sameRowTolerance = 12;
inline constexpr int matchTolerance = 6;
// The best brightness match may differ by this much per pixel at most, and
// must be clearly better than a typical offset, or the picture has nothing
// to align by.
inline constexpr double maxMatchCost = 24.0;
inline constexpr double distinctness = 0.5;
// Rows summed, and columns of blocks, for the coarse brightness search, and
// the step between the offsets it tries; how many of its best places are
// looked at row by row, and how far around them.
inline constexpr int coarseRows = 4;
inline constexpr int coarseColumns = 4;
inline constexpr int coarseStep = 2;
inline constexpr int coarseCandidates = 6;
inline constexpr int fineReach = 2;

inline constexpr quint64 prime1 = 0x9E3779B97F4A7C15ull;
inline constexpr quint64 prime2 = 0xBF58476D1CE4E5B9ull;

inline quint64 rotl(quint64 v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

inline quint64 absorb(quint64 h, quint64 v)
{
    return rotl(h ^ (v * prime1), 29) * prime2;
}

// A 64-bit hash of `n` pixels; two lanes keep the multiplier busy.
inline quint64 hashPixels(const quint32 *pixels, int n, quint64 seed)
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

inline int brightness(const quint32 *pixels, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 p = pixels[i];
        sum += int(((p >> 16) & 0xff) + ((p >> 7) & 0x1fe) + (p & 0xff));
    }
    return sum;
}

// The value seen most often among `values` (the first of them, sorted, on
// a tie); `fallback` when there are none.
template<typename T> T mostCommon(std::vector<T> values, T fallback = {})
{
    std::sort(values.begin(), values.end());
    T most = fallback;
    size_t longest = 0;
    for (size_t i = 0; i < values.size();) {
        size_t j = i;
        while (j < values.size() && values[j] == values[i])
            ++j;
        if (j - i > longest) {
            longest = j - i;
            most = values[i];
        }
        i = j;
    }
    return most;
}

struct Band {
    int begin = 0;
    int end = 0;
    int size() const { return end - begin; }
};

// The two pictures as rows of pixels, cut into column blocks.
class Pair
{
public:
    Pair(const QImage &earlier, const QImage &later)
        : m_earlier(earlier)
        , m_later(later)
        , m_width(earlier.width())
        , m_height(earlier.height())
        , m_earlierRows(size_t(m_height))
        , m_laterRows(size_t(m_height))
    {
        for (int y = 0; y < m_height; ++y) {
            m_earlierRows[size_t(y)] = reinterpret_cast<const quint32 *>(earlier.constScanLine(y));
            m_laterRows[size_t(y)] = reinterpret_cast<const quint32 *>(later.constScanLine(y));
        }
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    const quint32 *earlierRow(int y) const { return m_earlierRows[size_t(y)]; }
    const quint32 *laterRow(int y) const { return m_laterRows[size_t(y)]; }

    // The smallest column range holding every pixel that differs, less a
    // scroll bar at either edge: columns outside it are the same in every row
    // (sidebars, margins), and they would make rows that moved look
    // different; a scroll bar's thumb moves by its own measure, and no offset
    // of the content fits it. A strip is left out only where more than twice
    // its width stays. False when nothing differs.
    bool findChangedColumns()
    {
        m_changedColumns = changedColumns({0, m_height});
        const auto [left, right] = m_changedColumns;
        if (left >= right)
            return false;
        m_betweenBars = withoutBars(left, right);
        useChangedColumns();
        return true;
    }

    // The blocks findChangedColumns() cut, again.
    void useChangedColumns()
    {
        auto [left, right] = m_changedColumns;
        const auto [l, r] = m_betweenBars;
        if (r < right && r - left > 2 * (right - r))
            right = r;
        if (l > left && right - l > 2 * (l - left))
            left = l;
        divide(left, right);
    }

    // Whether what differs, but for scroll bars at its sides, is a band of at
    // most maxChangingRows rows, or nothing: the content stayed (or repeats,
    // or is blank) and only what keeps its place changed (a thumb, a prompt).
    // Then the blocks are cut from the columns beside the scroll bars, and
    // the rows to compare are those beside the band, on its wider side (all
    // of them without a band). After findChangedColumns() found changes.
    struct FixedChanges {
        Band rows;
        // Nothing changed but scroll bars.
        bool barsOnly = false;
    };
    std::optional<FixedChanges> onlyFixedPartsChanged()
    {
        const auto [left, right] = m_changedColumns;
        const auto [l, r] = m_betweenBars;
        if (!m_fixedChanges) {
            Band band {m_height, 0};
            if (l < r) {
                for (int y = m_changedRows.begin; y < m_changedRows.end; ++y)
                    if (std::memcmp(earlierRow(y) + l, laterRow(y) + l, size_t(r - l) * 4) != 0)
                        band = {std::min(band.begin, y), y + 1};
            } else if (m_changedRows.size() <= maxChangingRows) {
                // Nothing but a narrow strip changed, in a few rows (a prompt's
                // number as much as a thumb): neither its rows nor its columns.
                band = m_changedRows;
            }
            if (band.size() > maxChangingRows)
                m_fixedChanges = std::optional<FixedChanges> {};
            else if (band.size() <= 0)
                m_fixedChanges = FixedChanges {{0, m_height}, true};
            else
                m_fixedChanges = FixedChanges {
                    band.begin >= m_height - band.end ? Band {0, band.begin} : Band {band.end, m_height}, l >= r};
        }
        if (!*m_fixedChanges)
            return std::nullopt;
        if (l >= r)
            useWidestOf({{0, left}, {right, m_width}});
        else
            // Beside the scroll bars, wherever their thumbs went.
            useWidestOf({{0, l > left ? left : 0}, {l > left ? l : 0, r < right ? r : m_width},
                {r < right ? right : m_width, m_width}});
        return *m_fixedChanges;
    }

    // Every column, for two pictures that are the same.
    void useAllColumns() { divide(0, m_width); }

    // The rows where the two pictures differ, from the first to the last, and
    // the width of the columns where they do.
    Band changedRows() const { return m_changedRows; }
    int changedWidth() const { return m_changedColumns.second - m_changedColumns.first; }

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
    // each of its columns changes colour this often from top to bottom of the
    // rows that changed at most (arrows, the thumb and its smoothed round
    // ends, a border); a column of text or of line numbers changes far more
    // often. The rows above and below (a window's title and buttons over
    // it) are not its own.
    static constexpr int scrollBarWidth = 40;
    static constexpr int scrollBarChanges = 24;

    // The smallest column range holding every pixel that differs in `rows`,
    // and the rows that differ; empty when none does.
    std::pair<int, int> changedColumns(Band rows)
    {
        int left = m_width;
        int right = 0;
        m_changedRows = {rows.end, rows.begin};
        for (int y = rows.begin; y < rows.end; ++y) {
            const quint32 *a = earlierRow(y);
            const quint32 *b = laterRow(y);
            if (std::memcmp(a, b, size_t(m_width) * 4) == 0)
                continue;
            m_changedRows = {std::min(m_changedRows.begin, y), y + 1};
            int l = 0;
            while (l < left && a[l] == b[l])
                ++l;
            left = std::min(left, l);
            int r = m_width;
            while (r > right && a[r - 1] == b[r - 1])
                --r;
            right = std::max(right, r);
        }
        return {left, right};
    }

    // Blocks over the widest of these column ranges.
    void useWidestOf(std::initializer_list<std::pair<int, int>> ranges)
    {
        std::pair<int, int> widest {0, 0};
        for (const auto &range : ranges)
            if (range.second - range.first > widest.second - widest.first)
                widest = range;
        divide(widest.first, std::max(widest.second, widest.first + 1));
    }

    // [l, r): [left, right) less the scroll bars at its edges.
    std::pair<int, int> withoutBars(int left, int right) const
    {
        int l = left;
        while (l < right && l - left < scrollBarWidth && barLike(l))
            ++l;
        int r = right;
        while (r > l && right - r < scrollBarWidth && barLike(r - 1))
            --r;
        return {l, r};
    }

    bool barLike(int x) const
    {
        for (const std::vector<const quint32 *> *rows : {&m_earlierRows, &m_laterRows}) {
            int changes = 0;
            quint32 previous = (*rows)[size_t(m_changedRows.begin)][x];
            for (int y = m_changedRows.begin + 1; y < m_changedRows.end && changes <= scrollBarChanges; ++y) {
                const quint32 pixel = (*rows)[size_t(y)][x];
                changes += pixel != previous ? 1 : 0;
                previous = pixel;
            }
            if (changes > scrollBarChanges)
                return false;
        }
        return true;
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
    std::vector<const quint32 *> m_earlierRows;
    std::vector<const quint32 *> m_laterRows;
    // The rows that differ, as changedColumns() last found them.
    Band m_changedRows;
    // What findChangedColumns() found: the columns that differ, those
    // between the scroll bars at their edges, and, once asked, whether
    // only what keeps its place changed.
    std::pair<int, int> m_changedColumns;
    std::pair<int, int> m_betweenBars;
    std::optional<std::optional<FixedChanges>> m_fixedChanges;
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

// Rows y of the later picture whose row y + offset lies in the band of both.
inline Band overlap(const Band &band, int offset)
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

// Whether the pictures carry noise (or are photographs).
bool looksNoisy(const QImage &earlier, const QImage &later);

// Where the later picture lies on the earlier one, compared by brightness;
// none when nothing fits.
std::optional<VerticalAlignment> alignUnderNoise(Pair &pair);

} // namespace framelark::registration
