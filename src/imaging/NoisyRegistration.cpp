#include "imaging/RegistrationPair.h"

namespace framelark::registration {

namespace {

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

} // namespace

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

} // namespace framelark::registration
