#include "imaging/TextInk.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace framelark::textlines {

namespace {

// Glyph strokes are thin: anything narrower than this window stands out
// from what lies around it, while wider shapes (panels, buttons, pictures,
// the edge between a dark sidebar and a light page) are background. Strokes
// of text up to about 60 px fit.
constexpr int strokeWindow = 11;
// Whether ink is dark or light is decided per tile, small enough to follow
// a button or a sidebar's edge, large enough that text never fills half of
// one.
constexpr int tileSize = 16;

// A value a row segment is drawn on (a grey, a colour), and how many of its
// pixels have it.
template<typename T> struct Segmented {
    T value {};
    uchar count = 0;
    // Whether every pixel of the segment has the value.
    bool plain = false;
    // Whether a panel plain beside it on the left or right lies beside what
    // it holds, not under it (see withoutPanelsBeside()).
    bool besideLeft = false;
    bool besideRight = false;
};
using Segment = Segmented<uchar>;

// What a row segment is drawn on: its most frequent value, and how often it
// comes. Small text may cover more than half of a row, but its smoothed
// edges take many values, the flat background one. (The middle value where
// nothing repeats, as on a gradient.)
template<typename T> Segmented<T> mostFrequent(T *values, std::size_t count)
{
    // Insertion sort: a row of a tile is short.
    for (std::size_t i = 1; i < count; ++i) {
        const T v = values[i];
        std::size_t j = i;
        for (; j > 0 && values[j - 1] > v; --j)
            values[j] = values[j - 1];
        values[j] = v;
    }
    Segmented<T> best {values[count / 2], 1, values[0] == values[count - 1]};
    std::size_t bestRun = 2;
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i;
        while (j < count && values[j] == values[i])
            ++j;
        if (j - i > bestRun) {
            best = {values[i], uchar(j - i), best.plain};
            bestRun = j - i;
        }
        i = j;
    }
    return best;
}

// The background of a row across segment `at` of `row` (`columns` long) and
// its neighbours: the value that most of their pixels have, counted by each
// one's own. A stroke may fill most of one segment (the bars of "==" run
// 17 px at 15 px), and its own value would then pass for the background.
template<typename T> T backgroundAround(const Segmented<T> *row, int at, int columns)
{
    const Segmented<T> own = row[at];
    T best = own.value;
    int bestCount = 0;
    for (int candidate = std::max(0, at - 1); candidate <= std::min(columns - 1, at + 1); ++candidate) {
        int count = 0;
        for (int other = std::max(0, at - 1); other <= std::min(columns - 1, at + 1); ++other) {
            if (row[other].value == row[candidate].value)
                count += row[other].count;
        }
        if (count > bestCount || (count == bestCount && row[candidate].value == own.value)) {
            best = row[candidate].value;
            bestCount = count;
        }
    }
    return best;
}

// Dense text (bold glyphs drawn twice a pixel apart, a heading's thick
// strokes) may cover most of a segment's row, and its own colour would
// pass for what the row is drawn on: the colour of the gaps between its
// strokes would then be the ink, and the glyphs would break up. What a
// line is drawn on shows plain in the rows just above and below its text.
// A segment's value that is no panel's (no row of the segment or of its
// neighbours between those plain rows is plain in it) and differs from the
// one value of the nearest plain rows above and below is ink: the segment
// counts as drawn on the value around it. A panel beyond those rows does
// not count: a light word on a band across a page as light as the word
// (bold yellow on cyan over white, in grey) is drawn on the band.
// `segments` holds `columns` segments a row, `rows` rows; rows for which
// `skip` is true are left as they are.
template<typename T, typename Skip>
void groundDenseText(std::vector<Segmented<T>> &segments, int columns, int rows, Skip skip)
{
    constexpr int reach = 2 * tileSize;
    const auto at = [&](int tx, int y) -> Segmented<T> & { return segments[std::size_t(y * columns + tx)]; };
    // Per segment, how far down the nearest plain row below it in its
    // column lies (past `reach`, as far as `reach` + 1); per column, the
    // last plain row met going down.
    std::vector<uchar> plainBelow(segments.size());
    for (int tx = 0; tx < columns; ++tx) {
        for (int y = rows - 1, distance = reach + 1; y >= 0; --y) {
            plainBelow[std::size_t(y * columns + tx)] = uchar(distance);
            distance = at(tx, y).plain ? 1 : std::min(reach + 1, distance + 1);
        }
    }
    std::vector<int> plainAbove(std::size_t(columns), -1);
    const auto panelNear = [&](int tx, int above, int below, T value) {
        for (int row = above + 1; row < below; ++row) {
            const Segmented<T> &own = at(tx, row);
            for (int column = std::max(0, tx - 1); column <= std::min(columns - 1, tx + 1); ++column) {
                if ((column < tx && own.besideLeft) || (column > tx && own.besideRight))
                    continue;
                const Segmented<T> &segment = at(column, row);
                if (segment.plain && segment.value == value)
                    return true;
            }
        }
        return false;
    };
    std::vector<std::pair<std::size_t, T>> grounded;
    for (int y = 0; y < rows; ++y) {
        for (int tx = 0; tx < columns; ++tx) {
            const std::size_t index = std::size_t(y * columns + tx);
            const Segmented<T> &segment = segments[index];
            const int above = plainAbove[std::size_t(tx)];
            const int below = y + plainBelow[index];
            if (segment.plain) {
                plainAbove[std::size_t(tx)] = y;
                continue;
            }
            if (skip(y) || above < 0 || y - above > reach || below - y > reach)
                continue;
            const T around = at(tx, above).value;
            if (at(tx, below).value != around || segment.value == around || panelNear(tx, above, below, segment.value))
                continue;
            grounded.emplace_back(index, around);
        }
    }
    for (const auto &[index, around] : grounded)
        segments[index].value = around;
}

const auto least = [](uchar a, uchar b) { return std::min(a, b); };
const auto most = [](uchar a, uchar b) { return std::max(a, b); };

// Per pixel, how far it stands out as a stroke: below its surroundings with
// dark strokes taken out where the tile holds dark ink, above them with
// light strokes taken out where it holds light ink. (Both at once would
// count the light gaps between dark lines of text as light strokes.) A
// stroke is taken out by the largest grey of the window around each pixel,
// then the smallest of those (or the other way round), edges repeated
// outward. Worked out a band of rows at a time, in buffers that stay in the
// cache: fresh picture-sized memory costs more here than the filtering.
class Strokes
{
public:
    static constexpr int bandRows = 64;

    explicit Strokes(const QImage &gray)
        : m_gray(gray)
        , m_width(gray.width())
        , m_height(gray.height())
        , m_columns((m_width + tileSize - 1) / tileSize)
        , m_padded(std::size_t(m_width + 2 * radius))
    {
        const int rows = (m_height + tileSize - 1) / tileSize;
        const std::vector<Segment> backgrounds = segmentBackgrounds(gray);
        m_rowInk.resize(std::size_t(m_columns) * std::size_t(m_height));
        m_panelEnds.resize(std::size_t(m_columns) * std::size_t(m_height));
        const auto tileAt = [&](int tx, int ty) {
            return QRect(tx * tileSize, ty * tileSize, tileSize, tileSize).intersected(gray.rect());
        };
        m_grounds.resize(std::size_t(m_columns) * std::size_t(m_height));
        for (int y = 0; y < m_height; ++y)
            for (int tx = 0; tx < m_columns; ++tx)
                m_grounds[std::size_t(y * m_columns + tx)]
                    = backgroundAround(backgrounds.data() + std::size_t(y * m_columns), tx, m_columns);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < m_columns; ++tx)
                markPanelEnds(gray, tileAt(tx, ty));
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < m_columns; ++tx)
                markInk(gray, backgrounds, tileAt(tx, ty));
        const std::size_t bandBytes = std::size_t(bandRows + 4 * radius) * std::size_t(m_width);
        for (auto *buffer :
            {&m_acrossMost, &m_acrossLeast, &m_dilated, &m_eroded, &m_closedAcross, &m_openedAcross, &m_strength})
            buffer->resize(bandBytes);
    }

    // Works out rows [first, last), first a multiple of bandRows.
    void computeBand(int first, int last)
    {
        m_first = first;
        const int sourceFirst = std::max(0, first - 2 * radius);
        const int sourceLast = std::min(m_height, last + 2 * radius);
        for (int y = sourceFirst; y < sourceLast; ++y) {
            across(m_gray.constScanLine(y), row(m_acrossMost, y - sourceFirst), most);
            across(m_gray.constScanLine(y), row(m_acrossLeast, y - sourceFirst), least);
        }
        const int innerFirst = std::max(0, first - radius);
        const int innerLast = std::min(m_height, last + radius);
        for (int y = innerFirst; y < innerLast; ++y) {
            down(m_acrossMost, sourceFirst, y, row(m_dilated, y - innerFirst), most);
            down(m_acrossLeast, sourceFirst, y, row(m_eroded, y - innerFirst), least);
            across(row(m_dilated, y - innerFirst), row(m_closedAcross, y - innerFirst), least);
            across(row(m_eroded, y - innerFirst), row(m_openedAcross, y - innerFirst), most);
        }
        std::vector<uchar> closed(static_cast<std::size_t>(m_width));
        std::vector<uchar> opened(static_cast<std::size_t>(m_width));
        const int w = m_width;
        for (int y = first; y < last; ++y) {
            down(m_closedAcross, innerFirst, y, closed.data(), least);
            down(m_openedAcross, innerFirst, y, opened.data(), most);
            const uchar *__restrict p = m_gray.constScanLine(y);
            const uchar *__restrict withoutLight = opened.data();
            const uchar *__restrict withoutDark = closed.data();
            uchar *__restrict out = row(m_strength, y - first);
            for (int tileLeft = 0; tileLeft < w; tileLeft += tileSize) {
                const int tileRight = std::min(w, tileLeft + tileSize);
                const Ink ink = inkAt(tileLeft, y);
                if (ink == Ink::none) {
                    std::fill(out + tileLeft, out + tileRight, uchar(0));
                } else if (ink == Ink::light) {
                    for (int x = tileLeft; x < tileRight; ++x)
                        out[x] = uchar(p[x] - withoutLight[x]);
                } else {
                    for (int x = tileLeft; x < tileRight; ++x)
                        out[x] = uchar(withoutDark[x] - p[x]);
                }
                const PanelEnds ends = m_panelEnds[std::size_t(y * m_columns + tileLeft / tileSize)];
                std::fill_n(out + tileLeft, ends.left, uchar(0));
                std::fill_n(out + tileRight - ends.right, ends.right, uchar(0));
            }
        }
    }

    const uchar *strength(int y) const { return m_strength.data() + std::size_t(y - m_first) * std::size_t(m_width); }
    bool isLight(int x, int y) const { return inkAt(x, y) == Ink::light; }

private:
    // What a tile's ink is: none when nothing in it stands out (the edge of
    // a highlighted row alone would otherwise pass for a stroke).
    enum class Ink : uchar { none, light, dark };

    Ink inkAt(int x, int y) const { return m_rowInk[std::size_t(y * m_columns + x / tileSize)]; }

    // How many pixels at either end of a tile's row belong to a panel
    // beside the tile, not to what is drawn in it.
    struct PanelEnds {
        uchar left = 0;
        uchar right = 0;
    };

    static constexpr int radius = strokeWindow / 2;

    uchar *row(std::vector<uchar> &buffer, int index)
    {
        return buffer.data() + std::size_t(index) * std::size_t(m_width);
    }

    // Along a row: each pixel becomes op over the window centred on it.
    // (Widths are copied to locals and pointers marked unshared: bytes may
    // alias anything, and the loops only vectorise when they cannot.)
    template<typename Op> void across(const uchar *in, uchar *__restrict out, Op op)
    {
        const int w = m_width;
        uchar *__restrict padded = m_padded.data();
        std::copy_n(in, w, padded + radius);
        std::fill_n(padded, radius, in[0]);
        std::fill_n(padded + radius + w, radius, in[w - 1]);
        std::copy_n(padded, w, out);
        for (int k = 1; k <= 2 * radius; ++k) {
            const uchar *__restrict shifted = padded + k;
            for (int x = 0; x < w; ++x)
                out[x] = op(out[x], shifted[x]);
        }
    }

    // Down a column: row y of the output from the rows of `band` around it,
    // `band` holding the picture's rows from `bandFirst` on.
    template<typename Op> void down(std::vector<uchar> &band, int bandFirst, int y, uchar *__restrict out, Op op)
    {
        const int w = m_width;
        const int h = m_height;
        std::copy_n(row(band, std::clamp(y - radius, 0, h - 1) - bandFirst), w, out);
        for (int k = -radius + 1; k <= radius; ++k) {
            const uchar *__restrict in = row(band, std::clamp(y + k, 0, h - 1) - bandFirst);
            for (int x = 0; x < w; ++x)
                out[x] = op(out[x], in[x]);
        }
    }

    // Per row of the picture, the background of each tile's part of it.
    std::vector<Segment> segmentBackgrounds(const QImage &gray) const
    {
        std::vector<Segment> segments(std::size_t(m_columns) * std::size_t(m_height));
        std::array<uchar, tileSize> values {};
        for (int y = 0; y < m_height; ++y) {
            const uchar *line = gray.constScanLine(y);
            for (int tx = 0; tx < m_columns; ++tx) {
                const int left = tx * tileSize;
                const std::size_t width = std::size_t(std::min(tileSize, m_width - left));
                std::copy_n(line + left, width, values.begin());
                segments[std::size_t(y * m_columns + tx)] = mostFrequent(values.data(), width);
            }
        }
        withoutPanelsBeside(gray, segments);
        groundDenseText(segments, m_columns, m_height, [](int) { return false; });
        return segments;
    }

    // A panel plain beside a segment (the page beyond a coloured band that
    // ends within it) reaches into it by the pixels that carry its value on
    // from that edge, if any. Where it does not, or the rest of the segment
    // is half of it at least, the panel lies beside what the segment
    // holds, not under it: a light letter at the band's end, as light as
    // the page in grey, is drawn on the band. A segment whose rest is all
    // one value, the value most of it has, is a plain row of what it is
    // drawn on (the band's rows above and below that letter), as is one
    // that holds nothing but the two panels beside it.
    void withoutPanelsBeside(const QImage &gray, std::vector<Segment> &segments) const
    {
        const std::vector<Segment> whole = segments;
        for (int y = 0; y < m_height; ++y) {
            const uchar *line = gray.constScanLine(y);
            for (int tx = 0; tx < m_columns; ++tx) {
                const std::size_t index = std::size_t(y * m_columns + tx);
                Segment &own = segments[index];
                const bool plainBefore = tx > 0 && whole[index - 1].plain;
                const bool plainAfter = tx + 1 < m_columns && whole[index + 1].plain;
                if (own.plain || !(plainBefore || plainAfter))
                    continue;
                const int left = tx * tileSize;
                const int width = std::min(tileSize, m_width - left);
                int from = 0;
                int to = width;
                if (plainBefore) {
                    while (from < to && line[left + from] == whole[index - 1].value)
                        ++from;
                }
                if (plainAfter) {
                    while (to > from && line[left + to - 1] == whole[index + 1].value)
                        --to;
                }
                const bool restHolds = from == to || (to - from) * 2 >= width;
                own.besideLeft = plainBefore && (from == 0 || restHolds);
                own.besideRight = plainAfter && (to == width || restHolds);
                if ((from > 0 || to < width) && restHolds)
                    own.plain
                        = std::all_of(line + left + from, line + left + to, [&](uchar v) { return v == own.value; });
            }
        }
    }

    // The ink of each row of a tile: the tile's, unless it holds rows on
    // backgrounds of their own (a terminal's coloured rows stacked, black on
    // green over white on red), each several rows high; then the rows on
    // each background have the ink that stands out from it most there.
    void markInk(const QImage &gray, const std::vector<Segment> &backgrounds, const QRect &tile)
    {
        const int tx = tile.left() / tileSize;
        const Ink whole = tileInk(gray, tile);
        struct Band {
            int background = 0;
            int rows = 0;
            int lighter = 0;
            int darker = 0;
            // Those of the grey of a panel beside the band.
            int lighterBeside = 0;
            int darkerBeside = 0;
        };
        // Counts row y's pixels that stand out from the band's background.
        // A panel's own grey beside the band (a gutter beside a page) is
        // no ink, unless nothing else in the band stands out: black labels
        // on a cyan band between the terminal's black are drawn in it.
        const auto count = [&](Band &b, int y) {
            ++b.rows;
            const Segment *segments = backgrounds.data() + std::size_t(y * m_columns);
            const uchar before = segments[std::max(0, tx - 1)].value;
            const uchar after = segments[std::min(m_columns - 1, tx + 1)].value;
            const uchar *line = gray.constScanLine(y) + tile.left();
            const PanelEnds ends = m_panelEnds[std::size_t(y * m_columns + tx)];
            for (int x = ends.left; x < tile.width() - ends.right; ++x) {
                if (line[x] == segments[tx].value)
                    continue;
                const bool beside = line[x] == before || line[x] == after;
                (beside ? b.lighterBeside : b.lighter) += line[x] > b.background + inkContrast ? 1 : 0;
                (beside ? b.darkerBeside : b.darker) += line[x] < b.background - inkContrast ? 1 : 0;
            }
        };
        std::array<Band, tileSize> bands {};
        std::array<std::size_t, tileSize> bandOfRow {};
        std::size_t bandCount = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            const int background = rowBackground(tx, y);
            std::size_t band = 0;
            while (band < bandCount && bands[band].background != background)
                ++band;
            if (band == bandCount)
                bands[bandCount++].background = background;
            count(bands[band], y);
            bandOfRow[std::size_t(y - tile.top())] = band;
        }
        // A band that goes on past the tile's top or bottom edge (the
        // first rows of a selected row below a header) is as tall as it is
        // there, and its ink is that of its text further along.
        if (bandCount >= 2) {
            Band &first = bands[bandOfRow.front()];
            for (int y = tile.top() - 1; y >= std::max(0, tile.top() - tileSize); --y) {
                if (rowBackground(tx, y) != first.background)
                    break;
                count(first, y);
            }
            Band &last = bands[bandOfRow[std::size_t(tile.height() - 1)]];
            for (int y = tile.bottom() + 1; y <= std::min(m_height - 1, tile.bottom() + tileSize); ++y) {
                if (rowBackground(tx, y) != last.background)
                    break;
                count(last, y);
            }
        }
        constexpr int bandRows = 4;
        const auto tall = [](const Band &b) { return b.rows >= bandRows; };
        const auto inkOf = [](const Band &b) {
            const bool alone = b.lighter == 0 && b.darker == 0;
            const int lighter = alone ? b.lighterBeside : b.lighter;
            const int darker = alone ? b.darkerBeside : b.darker;
            return lighter == 0 && darker == 0 ? Ink::none : lighter > darker ? Ink::light : Ink::dark;
        };
        const bool stacked = std::count_if(bands.begin(), bands.begin() + std::ptrdiff_t(bandCount), tall) >= 2;
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            const Band &b = bands[bandOfRow[std::size_t(y - tile.top())]];
            Ink ink = whole;
            if (stacked && tall(b))
                ink = inkOf(b);
            m_rowInk[std::size_t(y * m_columns + tx)] = ink;
        }
    }

    // A panel beside the tile (a dark gutter beside an editor's page, a
    // coloured band that ends in the tile, the terminal's own black around
    // its coloured rows) reaches into it by a few pixels. With text close
    // by, the window of the stroke finding holds too little of the panel to
    // tell it from a stroke, and that sliver (a bar as tall as the gutter)
    // would be taken for ink and join the lines beside it. A row's pixels
    // that carry the panel's own value on from the tile's edge are the
    // panel's. A panel is what the row is drawn on beside the tile, on four
    // rows in a row at least (not the bar of "==" or a rule), and not what
    // it is drawn on here; where the picture ends, a value its edge keeps
    // on every row of the tile (the frame cut through a panel).
    void markPanelEnds(const QImage &gray, const QRect &tile)
    {
        constexpr int panelRows = 4;
        const int tx = tile.left() / tileSize;
        const auto edgePanel = [&](int column) -> std::optional<uchar> {
            const uchar value = gray.constScanLine(tile.top())[column];
            for (int y = tile.top() + 1; y <= tile.bottom(); ++y) {
                if (gray.constScanLine(y)[column] != value)
                    return std::nullopt;
            }
            return value;
        };
        const std::optional<uchar> leftEdge = tx == 0 ? edgePanel(0) : std::nullopt;
        const std::optional<uchar> rightEdge = tx == m_columns - 1 ? edgePanel(m_width - 1) : std::nullopt;
        // The panel beside the tile on `side` on row y, if any.
        const auto panelAt = [&](int side, int y) -> std::optional<uchar> {
            if (side < 0)
                return leftEdge;
            if (side >= m_columns)
                return rightEdge;
            const uchar value = m_grounds[std::size_t(y * m_columns + side)];
            int rows = 1;
            for (int above = y - 1; above >= 0 && rows < panelRows; --above, ++rows) {
                if (m_grounds[std::size_t(above * m_columns + side)] != value)
                    break;
            }
            for (int below = y + 1; below < m_height && rows < panelRows; ++below, ++rows) {
                if (m_grounds[std::size_t(below * m_columns + side)] != value)
                    break;
            }
            if (rows < panelRows)
                return std::nullopt;
            return value;
        };
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            PanelEnds &ends = m_panelEnds[std::size_t(y * m_columns + tx)];
            ends = {};
            const uchar background = m_grounds[std::size_t(y * m_columns + tx)];
            const uchar *line = gray.constScanLine(y) + tile.left();
            const int width = tile.width();
            int from = 0;
            if (const std::optional<uchar> left = panelAt(tx - 1, y); left && *left != background) {
                while (from < width && line[from] == *left)
                    ++from;
                ends.left = uchar(from);
            }
            if (const std::optional<uchar> right = panelAt(tx + 1, y); right && *right != background) {
                int to = width;
                while (to > from && line[to - 1] == *right)
                    --to;
                ends.right = uchar(width - to);
            }
        }
    }

    // Light when more pixels stand well above the tile's middle grey than
    // well below it, dark when fewer, none when none stands out. A tile
    // across the edge of a highlighted row holds two backgrounds, and
    // against one middle grey the smaller one would count as ink and outvote
    // the text (or, with no text, make strokes of the edge). So a pixel
    // counts only when it also stands out from the background of its own
    // row, which lies on one of them. That background is taken over the
    // tile's neighbours too: a stroke may fill most of a tile's row (the
    // bars of "==" run 17 px at 15 px), and then its own grey would pass
    // for the background and the tile for one without ink. A tile whose
    // rows are all drawn on one background has no other: there the middle
    // grey counts for nothing (dense text, a bold heading's letter, may
    // cover most of the tile, and its own grey would be the middle).
    Ink tileInk(const QImage &gray, const QRect &tile) const
    {
        const int tx = tile.left() / tileSize;
        const int firstGround = rowBackground(tx, tile.top());
        bool oneGround = true;
        for (int y = tile.top() + 1; y <= tile.bottom() && oneGround; ++y)
            oneGround = rowBackground(tx, y) == firstGround;
        const int middle = oneGround ? firstGround : medianGray(gray, tile);
        int lighter = 0;
        int darker = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            const uchar *line = gray.constScanLine(y) + tile.left();
            const int background = rowBackground(tx, y);
            const int above = std::max(middle, background) + inkContrast;
            const int below = std::min(middle, background) - inkContrast;
            const PanelEnds ends = m_panelEnds[std::size_t(y * m_columns + tx)];
            for (int x = ends.left; x < tile.width() - ends.right; ++x) {
                lighter += line[x] > above ? 1 : 0;
                darker += line[x] < below ? 1 : 0;
            }
        }
        if (lighter == 0 && darker == 0)
            return Ink::none;
        return lighter > darker ? Ink::light : Ink::dark;
    }

    // The background of row `y` across tile column `tx` and its neighbours.
    int rowBackground(int tx, int y) const { return m_grounds[std::size_t(y * m_columns + tx)]; }

    const QImage &m_gray;
    int m_width;
    int m_height;
    int m_columns;
    // Per row of each tile, what its ink is.
    std::vector<Ink> m_rowInk;
    // Per row of each tile, what the row is drawn on there and beside it.
    std::vector<uchar> m_grounds;
    // Per row of each tile, the panels beside it that reach into it.
    std::vector<PanelEnds> m_panelEnds;
    std::vector<uchar> m_padded;
    std::vector<uchar> m_acrossMost;
    std::vector<uchar> m_acrossLeast;
    std::vector<uchar> m_dilated;
    std::vector<uchar> m_eroded;
    std::vector<uchar> m_closedAcross;
    std::vector<uchar> m_openedAcross;
    std::vector<uchar> m_strength;
    int m_first = 0;
};

int findRoot(std::vector<Run> &runs, int i)
{
    while (runs[std::size_t(i)].parent != i) {
        runs[std::size_t(i)].parent = runs[std::size_t(runs[std::size_t(i)].parent)].parent;
        i = runs[std::size_t(i)].parent;
    }
    return i;
}

void unite(std::vector<Run> &runs, int a, int b)
{
    a = findRoot(runs, a);
    b = findRoot(runs, b);
    if (a != b)
        runs[std::size_t(std::max(a, b))].parent = std::min(a, b);
}

// Whether a pixel of grey `level`, in a row whose background has grey
// `rowGround`, counts as drawn on the band above and below it, of grey
// `bandGround`: a light letter as light as the page beyond the band's end is
// (the row's background hides it), and so is the smoothed edge between it
// and the band, nearer the band's grey than the page's. A mark that stands
// apart from the row's background in grey and is nearer to it than to the
// band keeps being measured against the row: a spelling checker's red wave
// in a sheet's dark cell, in the segment whose row a grey row header beside
// it decides: read against the fill, it turns as light as the letters it
// runs into, and the reader loses the dots of the link over it. A band
// about as light as the row's background (a code block's tint beside the
// page) leaves every pixel as it reads against the row.
bool drawnOnBand(int level, int rowGround, int bandGround)
{
    if (std::abs(bandGround - rowGround) <= inkContrast)
        return false;
    const int fromRow = std::abs(level - rowGround);
    return fromRow <= inkContrast || std::abs(level - bandGround) < fromRow;
}

} // namespace

uchar medianGray(const QImage &gray, const QRect &area)
{
    std::array<int, 256> histogram {};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            ++histogram[line[x]];
    }
    const int half = int(area.width()) * int(area.height()) / 2;
    int seen = 0;
    for (int value = 0; value < 256; ++value) {
        seen += histogram[std::size_t(value)];
        if (seen > half)
            return uchar(value);
    }
    return 255;
}

Ink findInk(const QImage &gray)
{
    Strokes strokes(gray);
    const int width = gray.width();
    const int height = gray.height();
    Ink ink;
    ink.rowStarts.reserve(std::size_t(height) + 1);
    for (int first = 0; first < height; first += Strokes::bandRows) {
        const int last = std::min(height, first + Strokes::bandRows);
        strokes.computeBand(first, last);
        for (int y = first; y < last; ++y) {
            ink.rowStarts.push_back(int(ink.runs.size()));
            const uchar *strength = strokes.strength(y);
            int x = 0;
            while (x < width) {
                if (strength[x] <= inkContrast) {
                    ++x;
                    continue;
                }
                Run run {y, x, x, 0, 0};
                while (x < width && strength[x] > inkContrast) {
                    run.lighter += strokes.isLight(x, y) ? 1 : 0;
                    run.right = x;
                    ++x;
                }
                ink.runs.push_back(run);
            }
        }
    }
    ink.rowStarts.push_back(int(ink.runs.size()));
    return ink;
}

std::vector<Glyph> glyphsOf(Ink &ink)
{
    std::vector<Run> &runs = ink.runs;
    for (int i = 0; i < int(runs.size()); ++i)
        runs[std::size_t(i)].parent = i;
    // Each run joins the runs of the row above that it touches.
    const int height = int(ink.rowStarts.size()) - 1;
    for (int y = 1; y < height; ++y) {
        int above = ink.rowStarts[std::size_t(y - 1)];
        const int aboveEnd = ink.rowStarts[std::size_t(y)];
        for (int i = ink.rowStarts[std::size_t(y)]; i < ink.rowStarts[std::size_t(y + 1)]; ++i) {
            const Run &run = runs[std::size_t(i)];
            while (above < aboveEnd && runs[std::size_t(above)].right < run.left - 1)
                ++above;
            for (int j = above; j < aboveEnd && runs[std::size_t(j)].left <= run.right + 1; ++j)
                unite(runs, i, j);
        }
    }

    std::vector<int> glyphOfRoot(runs.size(), -1);
    std::vector<Glyph> glyphs;
    for (int i = 0; i < int(runs.size()); ++i) {
        const int root = findRoot(runs, i);
        int &index = glyphOfRoot[std::size_t(root)];
        if (index < 0) {
            index = int(glyphs.size());
            glyphs.emplace_back();
        }
        Glyph &glyph = glyphs[std::size_t(index)];
        const Run &run = runs[std::size_t(i)];
        const QRect box(QPoint(run.left, run.y), QPoint(run.right, run.y));
        glyph.box = glyph.box.isNull() ? box : glyph.box.united(box);
        glyph.pixels += run.right - run.left + 1;
        glyph.lighter += run.lighter;
    }
    return glyphs;
}

QImage standOutGray(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The greys of the colours themselves, as the picture's own conversion
    // gives them (in linear light): what the pixels of one grey keep, and
    // what coloured ones stand out from.
    QImage gray = rgb.convertToFormat(QImage::Format_Grayscale8);
    const int width = rgb.width();
    const int height = rgb.height();
    const int columns = (width + tileSize - 1) / tileSize;
    // A row of greys alone keeps them: each stands apart from its
    // background's grey as far as its channels do. Of such a row only which
    // of its segments are plain counts, for the rows in colour around it.
    std::vector<bool> greyRows(static_cast<std::size_t>(height));
    std::vector<Segmented<QRgb>> segments(std::size_t(columns) * std::size_t(height));
    std::array<QRgb, tileSize> values {};
    bool anyColour = false;
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const bool grey = std::all_of(
            in, in + width, [](QRgb pixel) { return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel); });
        greyRows[std::size_t(y)] = grey;
        anyColour = anyColour || !grey;
        Segmented<QRgb> *row = segments.data() + std::size_t(y) * std::size_t(columns);
        for (int tx = 0; tx < columns; ++tx) {
            const int left = tx * tileSize;
            const int count = std::min(tileSize, width - left);
            if (grey) {
                const QRgb first = in[left];
                row[tx] = {first | 0xff000000u, 0,
                    std::all_of(in + left, in + left + count, [&](QRgb pixel) { return pixel == first; })};
                continue;
            }
            for (int i = 0; i < count; ++i)
                values[std::size_t(i)] = in[left + i] | 0xff000000u;
            row[tx] = mostFrequent(values.data(), std::size_t(count));
        }
    }
    if (!anyColour)
        return gray;
    groundDenseText(segments, columns, height, [&](int y) { return bool(greyRows[std::size_t(y)]); });
    const auto pixelAt
        = [&](int x, int y) { return reinterpret_cast<const QRgb *>(rgb.constScanLine(y))[x] | 0xff000000u; };
    std::vector<QRgb> rowGrounds(static_cast<std::size_t>(columns));
    for (int y = 0; y < height; ++y) {
        if (greyRows[std::size_t(y)])
            continue;
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        const Segmented<QRgb> *segmentsOfRow = segments.data() + std::size_t(y) * std::size_t(columns);
        uchar *out = gray.scanLine(y);
        for (int tx = 0; tx < columns; ++tx)
            rowGrounds[std::size_t(tx)] = backgroundAround(segmentsOfRow, tx, columns);
        // The levels are rewritten segment by segment; those of the segment
        // before are kept for the background's grey.
        std::array<uchar, 3 * tileSize> levels {};
        int levelsFrom = 0;
        for (int tx = 0; tx < columns; ++tx) {
            const QRgb background = rowGrounds[std::size_t(tx)];
            const int from = std::max(0, tx - 1) * tileSize;
            const int to = std::min(width, (tx + 2) * tileSize);
            for (int x = std::max(from, levelsFrom); x < to; ++x)
                levels[std::size_t(x % (3 * tileSize))] = out[x];
            levelsFrom = to;
            int rowGround = qGray(background);
            for (int x = from; x < to; ++x) {
                if ((in[x] | 0xff000000u) == background) {
                    rowGround = levels[std::size_t(x % (3 * tileSize))];
                    break;
                }
            }
            // The backgrounds of this segment and its neighbours keep their
            // greys: where two panels meet within a segment, the one that is
            // not taken for its background is no ink.
            const QRgb own = segmentsOfRow[tx].value;
            const QRgb before = segmentsOfRow[std::max(0, tx - 1)].value;
            const QRgb after = segmentsOfRow[std::min(columns - 1, tx + 1)].value;
            // Where the segment lies across the end of a panel (a coloured
            // band that ends within it, before the page), its pixels may be
            // drawn on the other panel than the one the row mostly is: a
            // light letter's last column on the band, measured against the
            // page beyond it, would turn dark. A pixel is drawn on what lies
            // above and below it in its column: the nearest pixels there of
            // what their own rows are drawn on (a letter's stroke between is
            // not; a panel that reaches into the segment from beside is),
            // where both are the same one of the backgrounds beside it.
            const QRgb groundBefore = rowGrounds[std::size_t(std::max(0, tx - 1))];
            const QRgb groundAfter = rowGrounds[std::size_t(std::min(columns - 1, tx + 1))];
            const bool panelsMeet = groundBefore != background || groundAfter != background;
            const auto drawnOnAt = [&](int x, int row) -> std::optional<QRgb> {
                const QRgb pixel = pixelAt(x, row);
                const Segmented<QRgb> *segmentsThere = segments.data() + std::size_t(row) * std::size_t(columns);
                const int at = x / tileSize;
                if (pixel == segmentsThere[at].value)
                    return pixel;
                // (Or a panel plain beside its segment that reaches in as far.)
                const auto reaches = [&](int side, int from, int to) {
                    if (side < 0 || side >= columns || !segmentsThere[side].plain || segmentsThere[side].value != pixel)
                        return false;
                    for (int column = from; column <= to; ++column) {
                        if (pixelAt(column, row) != pixel)
                            return false;
                    }
                    return true;
                };
                if (reaches(at - 1, at * tileSize, x) || reaches(at + 1, x, std::min(width, (at + 1) * tileSize) - 1))
                    return pixel;
                return std::nullopt;
            };
            const auto columnGround = [&](int x) -> std::optional<std::pair<QRgb, int>> {
                std::optional<QRgb> up;
                for (int row = y - 1; row >= std::max(0, y - 2 * tileSize) && !up; --row)
                    up = drawnOnAt(x, row);
                if (!up || *up == background || (*up != groundBefore && *up != groundAfter))
                    return std::nullopt;
                for (int row = y + 1; row <= std::min(height - 1, y + 2 * tileSize); ++row) {
                    if (const std::optional<QRgb> down = drawnOnAt(x, row)) {
                        // Rows below are not rewritten yet: their greys are
                        // the colours' own.
                        if (*down != *up)
                            return std::nullopt;
                        return std::pair {*up, int(gray.constScanLine(row)[x])};
                    }
                }
                return std::nullopt;
            };
            const int right = std::min(width, (tx + 1) * tileSize);
            for (int x = tx * tileSize; x < right; ++x) {
                const QRgb pixel = in[x] | 0xff000000u;
                if (pixel == own || pixel == before || pixel == after)
                    continue;
                const int level = levels[std::size_t(x % (3 * tileSize))];
                int ground = rowGround;
                int r = qRed(background);
                int g = qGreen(background);
                int b = qBlue(background);
                if (panelsMeet) {
                    if (const auto drawnOn = columnGround(x);
                        drawnOn && drawnOnBand(level, rowGround, drawnOn->second)) {
                        ground = drawnOn->second;
                        r = qRed(drawnOn->first);
                        g = qGreen(drawnOn->first);
                        b = qBlue(drawnOn->first);
                    }
                }
                const int channels
                    = std::max({std::abs(qRed(pixel) - r), std::abs(qGreen(pixel) - g), std::abs(qBlue(pixel) - b)});
                // Only what stands apart in colour as far as ink does: the
                // faint edges of smoothed glyphs keep their grey, and small
                // glyphs (the dots of "...") their size.
                const int colour = channels * 3 / 4;
                const int apart = std::max(std::abs(level - ground), colour >= 2 * inkContrast ? colour : 0);
                out[x] = uchar(level >= ground ? std::min(255, ground + apart) : std::max(0, ground - apart));
            }
        }
    }
    return gray;
}

} // namespace framelark::textlines
