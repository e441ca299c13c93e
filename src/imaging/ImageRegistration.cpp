#include "imaging/ImageRegistration.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace framelark {

namespace {

// Fewer shared rows than this prove nothing about an offset.
constexpr int minOverlapRows = 16;
// Columns are compared in blocks, so that a scroll bar or a blinking caret
// spoils one block of a row, not the whole row.
constexpr int blockWidth = 64;
constexpr int maxBlocks = 16;
// A block follows the content when this share of its shared rows match.
constexpr double agreeingShare = 0.9;
// Distinctive rows (a row of a block seen once in the earlier picture) that
// must point at the same offset before it is believed.
constexpr int minVotes = 3;
// Brightness is r + 2g + b (0 to 1020). Two rows whose blocks differ by at
// most this much per pixel on average count as the same row under noise.
constexpr int sameRowTolerance = 12;
// The best brightness match may differ by this much per pixel at most, and
// must be clearly better than a typical offset, or the picture has nothing
// to align by.
constexpr double maxMatchCost = 24.0;
constexpr double distinctness = 0.5;
// Rows summed for the coarse brightness search.
constexpr int coarseRows = 4;
constexpr int coarseCandidates = 3;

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
        sum += int((p >> 16) & 0xff) + 2 * int((p >> 8) & 0xff) + int(p & 0xff);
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
        const int span = right - left;
        m_blocks = std::clamp(span / blockWidth, 1, maxBlocks);
        m_edges.resize(size_t(m_blocks) + 1);
        for (int k = 0; k <= m_blocks; ++k)
            m_edges[size_t(k)] = left + int(qint64(span) * k / m_blocks);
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

class ExactMatcher
{
public:
    explicit ExactMatcher(const Pair &pair)
        : m_pair(pair)
        , m_blocks(pair.blocks())
    {
        pair.measure(m_earlier, m_later,
            [](const quint32 *pixels, int n, int k) { return hashPixels(pixels, n, quint64(k) + 1); });
    }

    bool same(int earlierRow, int laterRow, int k) const
    {
        return m_earlier[index(earlierRow, k)] == m_later[index(laterRow, k)];
    }

    std::pair<int, int> bands(const std::vector<bool> &useBlock) const
    {
        return fixedBands(m_pair.height(), [&](int y) {
            for (int k = 0; k < m_blocks; ++k)
                if (useBlock[size_t(k)] && !same(y, y, k))
                    return false;
            return true;
        });
    }

    // The offset most distinctive rows of the band agree on.
    std::optional<int> vote(const Band &band) const
    {
        struct Entry {
            quint64 hash;
            int row;
            bool operator<(const Entry &other) const { return hash < other.hash; }
        };
        std::vector<Entry> earlier;
        earlier.reserve(size_t(band.size()) * size_t(m_blocks));
        for (int y = band.begin; y < band.end; ++y)
            for (int k = 0; k < m_blocks; ++k)
                earlier.push_back({m_earlier[index(y, k)], y});
        std::sort(earlier.begin(), earlier.end());

        const int reach = band.size() - minOverlapRows;
        if (reach < 0)
            return std::nullopt;
        std::vector<int> votes(size_t(2 * reach + 1), 0);
        for (int y = band.begin; y < band.end; ++y) {
            for (int k = 0; k < m_blocks; ++k) {
                const quint64 hash = m_later[index(y, k)];
                auto [first, last] = std::equal_range(earlier.begin(), earlier.end(), Entry {hash, 0});
                // A row seen more than once (blank, or a repeated pattern)
                // points at several offsets and proves none.
                if (last - first != 1)
                    continue;
                const int offset = first->row - y;
                if (std::abs(offset) <= reach)
                    ++votes[size_t(offset + reach)];
            }
        }
        int best = 0;
        for (int d = -reach; d <= reach; ++d) {
            const int v = votes[size_t(d + reach)];
            const int b = votes[size_t(best + reach)];
            if (v > b || (v == b && std::abs(d) < std::abs(best)))
                best = d;
        }
        if (votes[size_t(best + reach)] < minVotes)
            return std::nullopt;
        return best;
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

    const Pair &m_pair;
    int m_blocks;
    std::vector<quint64> m_earlier;
    std::vector<quint64> m_later;
};

class BrightnessMatcher
{
public:
    explicit BrightnessMatcher(const Pair &pair)
        : m_pair(pair)
        , m_blocks(pair.blocks())
    {
        pair.measure(m_earlier, m_later, [](const quint32 *pixels, int n, int) { return brightness(pixels, n); });
    }

    std::pair<int, int> bands() const
    {
        return fixedBands(m_pair.height(), [&](int y) {
            for (int k = 0; k < m_blocks; ++k) {
                const size_t i = size_t(y) * size_t(m_blocks) + size_t(k);
                if (std::abs(m_earlier[i] - m_later[i]) > sameRowTolerance * m_pair.blockWidthOf(k))
                    return false;
            }
            return true;
        });
    }

    std::optional<int> search(const Band &band) const
    {
        const int reach = band.size() - minOverlapRows;
        if (reach < 0)
            return std::nullopt;

        // Coarse: rows summed in groups, every offset in whole groups.
        const int groups = band.size() / coarseRows;
        std::vector<int> coarseEarlier(size_t(groups) * size_t(m_blocks), 0);
        std::vector<int> coarseLater(coarseEarlier.size(), 0);
        for (int g = 0; g < groups; ++g)
            for (int r = 0; r < coarseRows; ++r)
                for (int k = 0; k < m_blocks; ++k) {
                    const size_t from = size_t(band.begin + g * coarseRows + r) * size_t(m_blocks) + size_t(k);
                    coarseEarlier[size_t(g) * size_t(m_blocks) + size_t(k)] += m_earlier[from];
                    coarseLater[size_t(g) * size_t(m_blocks) + size_t(k)] += m_later[from];
                }
        struct Candidate {
            double cost;
            int offset;
        };
        std::vector<Candidate> coarse;
        const int coarseReach = reach / coarseRows;
        for (int d = -coarseReach; d <= coarseReach; ++d) {
            const int begin = std::max(0, -d);
            const int end = std::min(groups, groups - d);
            if (end - begin < 1)
                continue;
            qint64 sum = 0;
            for (int g = begin; g < end; ++g)
                for (int k = 0; k < m_blocks; ++k)
                    sum += std::abs(coarseEarlier[size_t(g + d) * size_t(m_blocks) + size_t(k)]
                        - coarseLater[size_t(g) * size_t(m_blocks) + size_t(k)]);
            coarse.push_back({double(sum) / (double(end - begin) * coarseRows * m_pair.spanWidth()), d * coarseRows});
        }
        if (coarse.empty())
            return std::nullopt;
        std::vector<Candidate> sorted = coarse;
        std::sort(sorted.begin(), sorted.end(), [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
        const double typical = sorted[sorted.size() / 2].cost;

        // Fine: every row, around the best coarse offsets.
        Candidate best {-1, 0};
        for (size_t c = 0; c < std::min<size_t>(coarseCandidates, sorted.size()); ++c) {
            for (int d = sorted[c].offset - coarseRows; d <= sorted[c].offset + coarseRows; ++d) {
                if (std::abs(d) > reach)
                    continue;
                const double cost = fineCost(band, d);
                if (best.cost < 0 || cost < best.cost || (cost == best.cost && std::abs(d) < std::abs(best.offset)))
                    best = {cost, d};
            }
        }
        if (best.cost < 0 || best.cost > maxMatchCost || best.cost > distinctness * typical)
            return std::nullopt;
        return best.offset;
    }

private:
    double fineCost(const Band &band, int offset) const
    {
        const Band shared = overlap(band, offset);
        qint64 sum = 0;
        for (int y = shared.begin; y < shared.end; ++y)
            for (int k = 0; k < m_blocks; ++k)
                sum += std::abs(m_earlier[size_t(y + offset) * size_t(m_blocks) + size_t(k)]
                    - m_later[size_t(y) * size_t(m_blocks) + size_t(k)]);
        return double(sum) / (double(shared.size()) * m_pair.spanWidth());
    }

    const Pair &m_pair;
    int m_blocks;
    std::vector<int> m_earlier;
    std::vector<int> m_later;
};

QImage as32Bit(const QImage &image)
{
    if (image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::optional<VerticalAlignment> alignVertically(const QImage &earlierPicture, const QImage &laterPicture)
{
    if (earlierPicture.isNull() || laterPicture.isNull() || earlierPicture.size() != laterPicture.size())
        return std::nullopt;
    const QImage earlier = as32Bit(earlierPicture);
    const QImage later = as32Bit(laterPicture);
    Pair pair(earlier, later);
    if (!pair.findChangedColumns())
        return VerticalAlignment {};

    const ExactMatcher exact(pair);
    const std::vector<bool> allBlocks(size_t(pair.blocks()), true);
    const auto [top, bottom] = exact.bands(allBlocks);
    const Band moving {top, pair.height() - bottom};
    const std::optional<int> voted = exact.vote(moving);
    if (!voted) {
        // Too little changed to vote on (a caret blinked, a spinner turned):
        // when the rows still match where they were, nothing moved.
        const std::vector<bool> still = exact.agreeingBlocks({0, pair.height()}, 0);
        if (std::all_of(still.begin(), still.end(), [](bool agrees) { return agrees; }))
            return VerticalAlignment {};
    }
    if (const std::optional<int> offset = voted) {
        const std::vector<bool> agreeing = exact.agreeingBlocks(moving, *offset);
        int agreeingWidth = 0;
        for (int k = 0; k < pair.blocks(); ++k)
            agreeingWidth += agreeing[size_t(k)] ? pair.blockWidthOf(k) : 0;
        if (2 * agreeingWidth >= pair.spanWidth()) {
            if (*offset == 0)
                return VerticalAlignment {};
            // Bands once more, leaving out the blocks that follow neither
            // the content nor the frame (a scroll bar beside a fixed footer).
            const auto [fixedTop, fixedBottom] = exact.bands(agreeing);
            return VerticalAlignment {*offset, fixedTop, fixedBottom};
        }
    }

    // No exact rows: noise, or a picture scaled or dithered on the way.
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

} // namespace framelark
