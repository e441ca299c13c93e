/*
 * Splits the columns on either side of the compared core [m_coreLeft, m_coreRight) into those that
 * move with the page and those fixed to the window, for one vertical alignment. fixedAt() walks
 * outward from each core edge through sideFrom(), which asks kindOf() about each column and stops
 * at the first window column. kindOf() reads per-column uniform and still flags. look() fills
 * these lazily, a whole side at a time, into a Looks entry that looksOver() caches for each row
 * band and skipped list. For columns that changed, kindOf() falls back on thumbLike(), whose thumb
 * searches stay cached per column in m_thumbs for the object's life.
 */
#include "imaging/SideColumns.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace framelark::registration {

std::pair<int, int> SideColumns::fixedAt(const VerticalAlignment &alignment, const std::vector<int> &skipped)
{
    const Band rows {alignment.fixedTop, m_pair.height() - alignment.fixedBottom};
    const Band shared = overlap(rows, alignment.offset);
    Looks &looks = looksOver(rows, skipped);
    // sideFrom returns the first window column to the left, or -1 when there is none, so adding 1
    // counts the window's columns on that side: with m_coreLeft 10 and column 7 the first window
    // column, left is 8.
    const int left = sideFrom(m_coreLeft - 1, -1, looks, shared, alignment.offset, skipped) + 1;
    const int right = sideFrom(m_coreRight, 1, looks, shared, alignment.offset, skipped);
    // right is the first window column at or beyond m_coreRight, or the width when there is none,
    // so the difference is how many columns the window keeps on the right.
    return {left, m_pair.width() - right};
}

int SideColumns::sideFrom(
    int edge, int step, Looks &looks, const Band &shared, int d, const std::vector<int> &skipped) const
{
    auto inside = [&](int x) { return x >= 0 && x < m_pair.width(); };
    int x = edge;
    while (inside(x)) {
        const Kind kind = kindOf(x, looks, shared, d, skipped);
        if (kind == Kind::page || kind == Kind::cursorOverPage) {
            x += step;
            continue;
        }
        if (kind == Kind::window)
            return x;
        // The edge of a cursor's cell: the page's only where the cursor
        // stands over the page's columns beyond it.
        int beyond = x + step;
        while (inside(beyond) && std::abs(beyond - x) < blinkingSpotSize
            && kindOf(beyond, looks, shared, d, skipped) == Kind::cursorOnly)
            beyond += step;
        // A run of cursorOnly columns counts as the window's unless a cursorOverPage column lies
        // beyond it, closer than blinkingSpotSize; then the walk resumes from that column.
        if (!inside(beyond) || std::abs(beyond - x) >= blinkingSpotSize
            || kindOf(beyond, looks, shared, d, skipped) != Kind::cursorOverPage)
            return x;
        x = beyond;
    }
    // Off the image: -1 going left, the width going right.
    return x;
}

SideColumns::Looks &SideColumns::looksOver(Band rows, const std::vector<int> &skipped)
{
    for (Looks &looks : m_looks)
        if (looks.rows.begin == rows.begin && looks.rows.end == rows.end && looks.skipped == skipped)
            return looks;
    // New flags start at -1, unknown. The returned reference points into m_looks, so it holds only
    // until a later call appends another entry.
    m_looks.push_back({rows, skipped, std::vector<signed char>(size_t(m_pair.width()), -1),
        std::vector<signed char>(size_t(m_pair.width()), -1)});
    return m_looks.back();
}

void SideColumns::look(Looks &looks, int from, int to) const
{
    const int width = to - from;
    std::vector<char> uniform(size_t(width), 1);
    std::vector<char> still(size_t(width), 1);
    const quint32 *first = nullptr;
    auto skipped = looks.skipped.begin();
    for (int y = looks.rows.begin; y < looks.rows.end; ++y) {
        // Advances through skipped in step with y, so it relies on skipped being ascending.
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
            // A column stays uniform only while both pictures match the first unskipped earlier
            // row. If every row is skipped, both flags stay 1.
            uniform[size_t(i)] &= char((e[i] == first[i]) & (l[i] == first[i]));
        }
    }
    for (int i = 0; i < width; ++i) {
        looks.uniform[size_t(from + i)] = uniform[size_t(i)];
        looks.still[size_t(from + i)] = still[size_t(i)];
    }
}

void SideColumns::look(Looks &looks, int x) const
{
    if (looks.uniform[size_t(x)] >= 0)
        return;
    // Fills the whole side at once, so every later column on that side finds its flags ready.
    if (x < m_coreLeft)
        look(looks, 0, m_coreLeft);
    else
        look(looks, m_coreRight, m_pair.width());
}

SideColumns::Kind SideColumns::kindOf(
    int x, Looks &looks, const Band &shared, int d, const std::vector<int> &skipped) const
{
    look(looks, x);
    if (looks.uniform[size_t(x)])
        return Kind::page;
    bool shows = false;
    const quint32 first = m_pair.laterRow(shared.begin)[x];
    // The rows the spot takes where it stands, and `d` rows before them,
    // where the earlier picture's rows that moved there show it.
    int spotTop = -1;
    auto inSpot = [&](int y) {
        const int from = y - spotTop;
        return from < blinkingSpotSize || (from >= std::abs(d) && from < std::abs(d) + blinkingSpotSize);
    };
    for (int y = shared.begin; y < shared.end; ++y) {
        const quint32 later = m_pair.laterRow(y)[x];
        if (std::binary_search(skipped.begin(), skipped.end(), y))
            continue;
        // The later row is compared with the earlier row d away, where content that scrolled by d
        // came from. A column that also differs from its own earlier row changed in neither way.
        if (m_pair.earlierRow(y + d)[x] != later) {
            // Only a spot that stayed where it was in the window.
            if (m_pair.earlierRow(y)[x] != later)
                return Kind::window;
            spotTop = spotTop < 0 ? y : spotTop;
            if (!inSpot(y))
                return Kind::window;
            continue;
        }
        shows = shows || later != first;
    }
    if (spotTop >= 0)
        return shows ? Kind::cursorOverPage : Kind::cursorOnly;
    // Without a spot, a column is the page's if it shows something along the shared rows, or if it
    // changed somewhere but not as a thumb does. A column identical in both pictures and flat
    // along the shared rows is the window's.
    return shows || (!looks.still[size_t(x)] && !thumbLike(x, d)) ? Kind::page : Kind::window;
}

bool SideColumns::thumbLike(int x, int d) const
{
    const std::optional<Thumbs> &thumbs = thumbsOf(x);
    if (!thumbs)
        return false;
    const int went = thumbs->laterTop - thumbs->earlierTop;
    const qint64 expected = qint64(std::abs(d)) * thumbs->height / std::max(1, m_changedRows.size());
    // went must have d's sign and be at most about twice the expected travel: with d 100, a 50-row
    // thumb and 500 changed rows, expected is 10, so went may be 1 to 22.
    return qint64(went) * d > 0 && std::abs(went) <= 2 * expected + 2;
}

const std::optional<SideColumns::Thumbs> &SideColumns::thumbsOf(int x) const
{
    // Sized once only, so the references returned stay valid.
    if (m_thumbs.empty())
        m_thumbs.resize(size_t(m_pair.width()));
    std::optional<std::optional<Thumbs>> &known = m_thumbs[size_t(x)];
    // The outer optional records that the search ran, the inner one whether a thumb was found, so
    // a column without a thumb is never searched twice.
    if (!known)
        known = findThumbs(x);
    return *known;
}

std::optional<SideColumns::Thumbs> SideColumns::findThumbs(int x) const
{
    constexpr int maxStretches = 3;
    constexpr int thumbRows = 16;
    const Band rows = m_changedRows;
    std::vector<quint32> colours;
    // Every second row of both pictures is sampled to find the track's colour.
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
        // The extra pass at rows.end counts as background, which closes a stretch that runs to the
        // last row.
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
        // A top arrow, a thumb and a bottom arrow make three stretches, one of them thumbRows or
        // taller. More stretches, or no tall one, or two tall ones, mean no thumb.
        if (stretches > maxStretches || tall != 1)
            return std::nullopt;
    }
    // The two thumbs' heights may differ by two rows at most; the earlier picture's height is the
    // one returned.
    if (std::abs(thumbs[0].second - thumbs[1].second) > 2)
        return std::nullopt;
    return Thumbs {thumbs[0].first, thumbs[1].first, thumbs[0].second};
}

} // namespace framelark::registration
