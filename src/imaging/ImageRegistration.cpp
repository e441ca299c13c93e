#include "imaging/ImageRegistration.h"

#include "imaging/RegistrationPair.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace framelark {

namespace {

using namespace registration;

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
