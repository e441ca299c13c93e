#include "imaging/TextLineFinder.h"

#include <QRegion>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

namespace framelark {

namespace {

// Glyph strokes are thin: anything narrower than this window stands out
// from what lies around it, while wider shapes (panels, buttons, pictures,
// the edge between a dark sidebar and a light page) are background. Strokes
// of text up to about 60 px fit.
constexpr int strokeWindow = 11;
// How far a stroke must stand out to be ink: low enough for grey hint text.
constexpr int inkContrast = 32;
// Whether ink is dark or light is decided per tile, small enough to follow
// a button or a sidebar's edge, large enough that text never fills half of
// one.
constexpr int tileSize = 16;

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
        m_tileInk.resize(std::size_t(m_columns) * std::size_t(rows));
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < m_columns; ++tx)
                m_tileInk[std::size_t(ty * m_columns + tx)] = inkOf(gray, backgrounds,
                    QRect(tx * tileSize, ty * tileSize, tileSize, tileSize).intersected(gray.rect()));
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
            }
        }
    }

    const uchar *strength(int y) const { return m_strength.data() + std::size_t(y - m_first) * std::size_t(m_width); }
    bool isLight(int x, int y) const { return inkAt(x, y) == Ink::light; }

private:
    // What a tile's ink is: none when nothing in it stands out (the edge of
    // a highlighted row alone would otherwise pass for a stroke).
    enum class Ink : uchar { none, light, dark };

    Ink inkAt(int x, int y) const { return m_tileInk[std::size_t((y / tileSize) * m_columns + x / tileSize)]; }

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

    // The grey a row of a tile is drawn on, and how many of its pixels have
    // it.
    struct Segment {
        uchar grey = 0;
        uchar count = 0;
    };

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
                segments[std::size_t(y * m_columns + tx)] = rowBackground(values.data(), width);
            }
        }
        return segments;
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
    // for the background and the tile for one without ink.
    Ink inkOf(const QImage &gray, const std::vector<Segment> &backgrounds, const QRect &tile) const
    {
        const int middle = medianGray(gray, tile);
        const int tx = tile.left() / tileSize;
        int lighter = 0;
        int darker = 0;
        for (int y = tile.top(); y <= tile.bottom(); ++y) {
            const uchar *line = gray.constScanLine(y) + tile.left();
            const int background = rowBackground(backgrounds, tx, y);
            const int above = std::max(middle, background) + inkContrast;
            const int below = std::min(middle, background) - inkContrast;
            for (int x = 0; x < tile.width(); ++x) {
                lighter += line[x] > above ? 1 : 0;
                darker += line[x] < below ? 1 : 0;
            }
        }
        if (lighter == 0 && darker == 0)
            return Ink::none;
        return lighter > darker ? Ink::light : Ink::dark;
    }

    // The background of row `y` across tile column `tx` and its neighbours:
    // the grey that most of their pixels have, counted by each one's own.
    int rowBackground(const std::vector<Segment> &backgrounds, int tx, int y) const
    {
        const Segment *row = backgrounds.data() + std::size_t(y * m_columns);
        const Segment own = row[tx];
        int best = own.grey;
        int bestCount = 0;
        for (int candidate = std::max(0, tx - 1); candidate <= std::min(m_columns - 1, tx + 1); ++candidate) {
            int count = 0;
            for (int other = std::max(0, tx - 1); other <= std::min(m_columns - 1, tx + 1); ++other) {
                if (row[other].grey == row[candidate].grey)
                    count += row[other].count;
            }
            if (count > bestCount || (count == bestCount && row[candidate].grey == own.grey)) {
                best = row[candidate].grey;
                bestCount = count;
            }
        }
        return best;
    }

    // The grey a row segment is drawn on: its most frequent value, and how
    // often it comes. Small text may cover more than half of a row, but its
    // smoothed edges take many values, the flat background one. (The middle
    // value where nothing repeats, as on a gradient.)
    static Segment rowBackground(uchar *values, std::size_t count)
    {
        // Insertion sort: a row of a tile is short.
        for (std::size_t i = 1; i < count; ++i) {
            const uchar v = values[i];
            std::size_t j = i;
            for (; j > 0 && values[j - 1] > v; --j)
                values[j] = values[j - 1];
            values[j] = v;
        }
        Segment best {values[count / 2], 1};
        std::size_t bestRun = 2;
        for (std::size_t i = 0; i < count;) {
            std::size_t j = i;
            while (j < count && values[j] == values[i])
                ++j;
            if (j - i > bestRun) {
                best = {values[i], uchar(j - i)};
                bestRun = j - i;
            }
            i = j;
        }
        return best;
    }

    const QImage &m_gray;
    int m_width;
    int m_height;
    int m_columns;
    std::vector<Ink> m_tileInk;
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

// A run of ink pixels in one row; runs that touch (diagonals included) belong
// to one glyph.
struct Run {
    int y;
    int left;
    int right; // inclusive
    int lighter; // pixels lighter than their background
    int parent;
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

struct Glyph {
    QRect box;
    int pixels = 0;
    int lighter = 0;
};

// The ink of a picture: its runs, row by row, each row left to right.
struct Ink {
    std::vector<Run> runs;
    // Where each row's runs begin in `runs`, and past the last row the end.
    std::vector<int> rowStarts;
};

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

// How far a rule reaches across its sides: a line up to three pixels
// thick has background two or three pixels from each of its pixels.
constexpr int ruleReach = 3;

// A pixel on a thin line: whether the line is darker (-1) or lighter (1)
// than the background beside it, and that background's grey.
struct ThinLine {
    int side = 0;
    int background = 0;
};

// Whether a pixel of grey `value` lies on a line between two stretches of
// background, judged by what lies two and three pixels before it (`before`)
// and after it (`after`): where both pixels of a side have one grey, that is
// the background on that side (a table's header may have another than its
// rows). Where only one side has one, a letter may stand on the other, two
// pixels from the line, but that side must show the same background once.
// The pixel must stand out from the background of both sides, the same way,
// by an ink's contrast. -1 for what lies outside the picture; a side wholly
// outside is left out.
std::optional<ThinLine> onThinLine(int value, const std::array<int, 2> &before, const std::array<int, 2> &after)
{
    // Of the grey of what lies two pixels to either side (most pixels are):
    // whichever side is background, the pixel does not stand out from it.
    const auto close = [value](int other) { return other < 0 || std::abs(value - other) <= inkContrast; };
    if (close(before[0]) && close(after[0]))
        return std::nullopt;
    constexpr int same = inkContrast / 4;
    const auto alike = [](int a, int b) { return a >= 0 && b >= 0 && std::abs(a - b) <= same; };
    const auto outside = [](const std::array<int, 2> &side) { return side[0] < 0 && side[1] < 0; };
    const auto ground = [&](const std::array<int, 2> &side) {
        return alike(side[0], side[1]) ? std::optional(side[0]) : std::nullopt;
    };
    std::optional<int> first = ground(before);
    std::optional<int> second = ground(after);
    if (!first && !second)
        return std::nullopt;
    if (outside(before) || outside(after)) {
        first = first ? first : second;
        second = first;
    } else if (!first) {
        if (!alike(*second, before[0]) && !alike(*second, before[1]))
            return std::nullopt;
        first = second;
    } else if (!second) {
        if (!alike(*first, after[0]) && !alike(*first, after[1]))
            return std::nullopt;
        second = first;
    }
    if (value + inkContrast < std::min(*first, *second))
        return ThinLine {-1, std::min(*first, *second)};
    if (value > std::max(*first, *second) + inkContrast)
        return ThinLine {1, std::max(*first, *second)};
    return std::nullopt;
}

// A line followed along its length, pixel by pixel. Where a letter stands
// close to it (a descender on a cell's lower edge, a first letter beside the
// left one), no background lies on that side of it, but its own pixels
// still stand out from the background it had, as far or further: it goes on
// through them for up to a letter's height.
class Stretch
{
public:
    // A stretch of a line: from `first` to `last`.
    struct Found {
        int first = 0;
        int last = 0;
        ThinLine line;
    };

    // Takes the next pixel: its grey and whether (and how) it lies on a thin
    // line. Returns the stretch the pixel ended, if it ended one as long as
    // `longest` that lay on a thin line for half its length.
    std::optional<Found> next(int at, int value, const std::optional<ThinLine> &thin, int longest, int letter)
    {
        if (thin) {
            std::optional<Found> ended;
            if (m_first < 0 || thin->side != m_side) {
                ended = end(longest);
                m_first = at;
                m_thin = 0;
                m_side = thin->side;
                m_background = thin->background;
            }
            m_last = at;
            ++m_thin;
            return ended;
        }
        const bool onIt = m_first >= 0 && along({m_side, m_background}, value);
        if (onIt && at - m_last <= letter)
            return std::nullopt;
        return end(longest);
    }

    std::optional<Found> end(int longest)
    {
        std::optional<Found> ended;
        const int length = m_last - m_first + 1;
        if (m_first >= 0 && length >= longest && m_thin * 2 >= length)
            ended = Found {m_first, m_last, {m_side, m_background}};
        m_first = -1;
        return ended;
    }

    bool idle() const { return m_first < 0; }

    // Whether a pixel of grey `value` may belong to `line`: it stands out
    // from the line's background as the line does, if not as far.
    static bool along(const ThinLine &line, int value)
    {
        return line.side * (value - line.background) > inkContrast / 2;
    }

    // The line's side and background, while one is followed.
    std::optional<ThinLine> line() const
    {
        return m_first >= 0 ? std::optional(ThinLine {m_side, m_background}) : std::nullopt;
    }

private:
    int m_first = -1;
    int m_last = -1;
    int m_thin = 0;
    int m_side = 0;
    int m_background = 0;
};

// The pixels of rules: lines up to three pixels thick, straight across or
// down, longer than any stroke of a letter (three of the usual glyph
// heights): a table's grid, a code block's frame, a gutter's edge, a
// window's border, an underline. They are found in the picture itself, not
// in the ink: where nothing else stands near them, their ink is not told
// apart from their background, and they come as pieces, which would pass
// for letters.
class Rules
{
public:
    Rules(const QImage &gray, int typical)
        : m_across(static_cast<std::size_t>(gray.height()))
        , m_down(static_cast<std::size_t>(gray.height()))
    {
        // A grid's lines cross: where one does, the other is no thin line
        // between two stretches of background, and a column's line would
        // break at every row's into pieces shorter than a letter. So the
        // lines across are found, then those down passing over them, then
        // those across again passing over those.
        findAcross(gray, typical);
        findDown(gray, typical);
        if (std::any_of(
                m_down.begin(), m_down.end(), [](const std::vector<int> &columns) { return !columns.empty(); })) {
            for (auto &stretches : m_across)
                stretches.clear();
            findAcross(gray, typical);
        }
    }

    bool any() const { return m_any; }

    // The ink less the rules' pixels. Letters that touch a rule (a
    // descender on a cell's lower edge, the first letter of a terminal line
    // beside the window's border) would otherwise make one shape with it
    // and with all the letters it touches, and that shape is no glyph.
    Ink cut(const Ink &ink) const
    {
        Ink kept;
        kept.rowStarts.reserve(ink.rowStarts.size());
        const int height = int(ink.rowStarts.size()) - 1;
        for (int y = 0; y < height; ++y) {
            kept.rowStarts.push_back(int(kept.runs.size()));
            std::vector<std::pair<int, int>> stretches = m_across[std::size_t(y)];
            for (const int x : m_down[std::size_t(y)])
                stretches.emplace_back(x, x);
            std::sort(stretches.begin(), stretches.end());
            for (int j = ink.rowStarts[std::size_t(y)]; j < ink.rowStarts[std::size_t(y + 1)]; ++j) {
                const Run &run = ink.runs[std::size_t(j)];
                const int pixels = run.right - run.left + 1;
                // What is left of the run between the stretches, in order.
                int left = run.left;
                const auto keep = [&](int right) {
                    if (right >= left)
                        kept.runs.push_back({y, left, right, run.lighter * (right - left + 1) / pixels, 0});
                };
                for (const auto &[first, last] : stretches) {
                    if (last < left || first > run.right)
                        continue;
                    keep(first - 1);
                    left = std::max(left, last + 1);
                }
                keep(run.right);
            }
        }
        kept.rowStarts.push_back(int(kept.runs.size()));
        return kept;
    }

    // Paints each rule's pixels over with the background beside them, so
    // that a line's picture shows no piece of a grid or a frame to be read
    // as "|" or "_".
    void erase(QImage &gray) const
    {
        const int width = gray.width();
        const int height = gray.height();
        // The background beside a rule's pixel, from what lies two and three
        // pixels to either side: on each side, one of them stands out from
        // the rule the way background does (darker beside a light rule,
        // lighter beside a dark one), though a letter may stand near.
        const auto beside = [](int rule, const std::array<int, 2> &before, const std::array<int, 2> &after) {
            int darkest = 256;
            int lightest = -1;
            bool light = true;
            bool dark = true;
            for (const auto &side : {before, after}) {
                int sideDarkest = 256;
                int sideLightest = -1;
                for (const int value : side) {
                    if (value < 0)
                        continue;
                    sideDarkest = std::min(sideDarkest, value);
                    sideLightest = std::max(sideLightest, value);
                }
                if (sideLightest < 0)
                    continue;
                light = light && sideDarkest + inkContrast < rule;
                dark = dark && sideLightest > rule + inkContrast;
                darkest = std::min(darkest, sideDarkest);
                lightest = std::max(lightest, sideLightest);
            }
            if (lightest < 0 || light == dark)
                return -1;
            return light ? darkest : lightest;
        };
        const QImage source = gray.copy();
        const auto at = [&](int x, int y) {
            return x >= 0 && x < width && y >= 0 && y < height ? int(source.constScanLine(y)[x]) : -1;
        };
        for (int y = 0; y < height; ++y) {
            uchar *row = gray.scanLine(y);
            for (const auto &[first, last] : m_across[std::size_t(y)]) {
                for (int x = first; x <= last; ++x) {
                    const int value
                        = beside(row[x], {at(x, y - 2), at(x, y - ruleReach)}, {at(x, y + 2), at(x, y + ruleReach)});
                    if (value >= 0)
                        row[x] = uchar(value);
                }
            }
            for (const int x : m_down[std::size_t(y)]) {
                const int value
                    = beside(row[x], {at(x - 2, y), at(x - ruleReach, y)}, {at(x + 2, y), at(x + ruleReach, y)});
                if (value >= 0)
                    row[x] = uchar(value);
            }
        }
    }

private:
    static int longestStroke(int typical) { return std::max(3 * typical, 24); }

    void findAcross(const QImage &gray, int typical)
    {
        const int width = gray.width();
        const int height = gray.height();
        const int longest = longestStroke(typical);
        const auto rowAt = [&](int y) { return y >= 0 && y < height ? gray.constScanLine(y) : nullptr; };
        const auto at = [](const uchar *row, int x) { return row ? int(row[x]) : -1; };
        for (int y = 0; y < height; ++y) {
            const uchar *row = gray.constScanLine(y);
            const std::array<const uchar *, 2> above {rowAt(y - 2), rowAt(y - ruleReach)};
            const std::array<const uchar *, 2> below {rowAt(y + 2), rowAt(y + ruleReach)};
            markCandidates(row, above[0], below[0], width);
            const std::vector<int> &down = m_down[std::size_t(y)];
            for (const int x : down)
                m_candidates[std::size_t(x)] = 1;
            auto crossing = down.begin();
            Stretch stretch;
            for (int x = 0; x < width; ++x) {
                if (stretch.idle()) {
                    x = nextCandidate(x, width);
                    if (x >= width)
                        break;
                }
                while (crossing != down.end() && *crossing < x)
                    ++crossing;
                std::optional<ThinLine> thin
                    = onThinLine(row[x], {at(above[0], x), at(above[1], x)}, {at(below[0], x), at(below[1], x)});
                if (!thin && crossing != down.end() && *crossing == x)
                    thin = stretch.line();
                if (!thin && stretch.idle())
                    continue;
                if (const auto ended = stretch.next(x, row[x], thin, longest, typical))
                    add(row, width, y, *ended, typical);
            }
            if (const auto ended = stretch.end(longest))
                add(row, width, y, *ended, typical);
        }
    }

    // Marks the pixels of `row` that stand out from what lies two pixels
    // before or after them (most do not, and lie on no thin line).
    void markCandidates(const uchar *row, const uchar *before, const uchar *after, int width)
    {
        m_candidates.resize(std::size_t(width));
        uchar *__restrict marks = m_candidates.data();
        for (int x = 0; x < width; ++x)
            marks[x] = (before && std::abs(row[x] - before[x]) > inkContrast)
                || (after && std::abs(row[x] - after[x]) > inkContrast);
    }

    // The first pixel from `x` on that may lie on a thin line, or `width`.
    int nextCandidate(int x, int width) const
    {
        if (x >= width)
            return width;
        const void *found = std::memchr(m_candidates.data() + x, 1, std::size_t(width - x));
        return found ? int(static_cast<const uchar *>(found) - m_candidates.data()) : width;
    }

    // The same along a row: against what lies two pixels to the left and to
    // the right.
    void markCandidatesAcross(const uchar *row, int width)
    {
        m_candidates.assign(std::size_t(width), 1);
        uchar *__restrict marks = m_candidates.data();
        for (int x = 2; x + 2 < width; ++x)
            marks[x] = std::abs(row[x] - row[x - 2]) > inkContrast || std::abs(row[x] - row[x + 2]) > inkContrast;
    }

    // A line across row `y` found, with what lies on it beyond its ends
    // (under the letters it passed to either end) for up to a letter's width.
    void add(const uchar *row, int width, int y, Stretch::Found found, int letter)
    {
        for (int x = found.first - 1; x >= 0 && found.first - x <= letter && Stretch::along(found.line, row[x]); --x)
            found.first = x;
        for (int x = found.last + 1; x < width && x - found.last <= letter && Stretch::along(found.line, row[x]); ++x)
            found.last = x;
        m_across[std::size_t(y)].emplace_back(found.first, found.last);
        m_any = true;
    }

    void findDown(const QImage &gray, int typical)
    {
        const int width = gray.width();
        const int height = gray.height();
        const int longest = longestStroke(typical);
        std::vector<Stretch> stretches(static_cast<std::size_t>(width));
        // Per column, whether a line down it is being followed; per pixel of
        // the row, whether a line across lies on it.
        std::vector<uchar> following(static_cast<std::size_t>(width), 0);
        std::vector<uchar> across(static_cast<std::size_t>(width), 0);
        // A line down column `x` found, with what lies on it beyond its ends
        // for up to a letter's height.
        const auto addDown = [&](int x, Stretch::Found found) {
            const auto pixel = [&](int y) { return int(gray.constScanLine(y)[x]); };
            for (int y = found.first - 1; y >= 0 && found.first - y <= typical && Stretch::along(found.line, pixel(y));
                 --y)
                found.first = y;
            for (int y = found.last + 1;
                 y < height && y - found.last <= typical && Stretch::along(found.line, pixel(y)); ++y)
                found.last = y;
            for (int r = found.first; r <= found.last; ++r)
                m_down[std::size_t(r)].push_back(x);
            m_any = true;
        };
        for (int y = 0; y < height; ++y) {
            const uchar *row = gray.constScanLine(y);
            // With the few pixels between two stretches of one line across,
            // where a line down crosses it.
            std::fill(across.begin(), across.end(), 0);
            std::vector<std::pair<int, int>> lines = m_across[std::size_t(y)];
            std::sort(lines.begin(), lines.end());
            int end = -1;
            for (const auto &[first, last] : lines) {
                const int from = end >= 0 && first - end <= 2 * ruleReach + 2 ? end + 1 : first;
                std::fill(across.begin() + from, across.begin() + last + 1, 1);
                end = last;
            }
            const auto side = [&](int from) { return from >= 0 && from < width ? int(row[from]) : -1; };
            markCandidatesAcross(row, width);
            {
                uchar *__restrict marks = m_candidates.data();
                const uchar *__restrict onLine = across.data();
                const uchar *__restrict followed = following.data();
                for (int x = 0; x < width; ++x)
                    marks[x] = marks[x] | onLine[x] | followed[x];
            }
            for (int x = nextCandidate(0, width); x < width; x = nextCandidate(x + 1, width)) {
                Stretch &stretch = stretches[std::size_t(x)];
                std::optional<ThinLine> thin
                    = onThinLine(row[x], {side(x - 2), side(x - ruleReach)}, {side(x + 2), side(x + ruleReach)});
                if (!thin && across[std::size_t(x)])
                    thin = stretch.line();
                if (!thin && stretch.idle())
                    continue;
                if (const auto ended = stretch.next(y, row[x], thin, longest, typical))
                    addDown(x, *ended);
                following[std::size_t(x)] = stretch.idle() ? 0 : 1;
            }
        }
        for (int x = 0; x < width; ++x) {
            if (const auto ended = stretches[std::size_t(x)].end(longest))
                addDown(x, *ended);
        }
        for (std::vector<int> &columns : m_down)
            std::sort(columns.begin(), columns.end());
    }

    // Per row, the stretches [first, last] of rules across it, and the
    // columns where rules run down through it (in order).
    std::vector<std::vector<std::pair<int, int>>> m_across;
    std::vector<std::vector<int>> m_down;
    bool m_any = false;
    // Per pixel of the row at hand, whether it may lie on a thin line.
    std::vector<uchar> m_candidates;
};

int medianHeight(const std::vector<Glyph> &glyphs)
{
    std::vector<int> heights;
    for (const Glyph &g : glyphs) {
        if (g.box.height() >= 3 && g.pixels >= 4)
            heights.push_back(g.box.height());
    }
    if (heights.empty())
        return 0;
    const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    return *middle;
}

// Rules, separators, solid blocks and panel edges are not text.
bool isTextLike(const Glyph &g, int typical)
{
    const int w = g.box.width();
    const int h = g.box.height();
    if (g.pixels < 2)
        return false;
    if (h > std::max(12 * typical, 150))
        return false;
    if (h <= std::max(2, typical / 4) && w > 4 * typical)
        return false;
    if (w <= 2 && h > 4 * typical)
        return false;
    const double density = double(g.pixels) / (double(w) * double(h));
    if (density > 0.9 && w > typical && h > typical)
        return false;
    // A scroll bar's thumb, a thick rule down the page: a solid bar many
    // lines high, narrower than any letter of that height.
    if (density > 0.9 && h > 4 * typical && w * 8 <= h)
        return false;
    // The thin outline of a button or a text field around its text.
    return !(density < 0.15 && w > 2 * typical && h > 3 * typical / 2);
}

struct Group {
    QRect box;
    int pixels = 0;
    int lighter = 0;
    // The bottom rows of its letters, and its marks.
    std::vector<int> letterBottoms;
    std::vector<QRect> marks;

    void add(const Glyph &g, bool mark)
    {
        box = box.isNull() ? g.box : box.united(g.box);
        pixels += g.pixels;
        lighter += g.lighter;
        if (mark)
            marks.push_back(g.box);
        else
            letterBottoms.push_back(g.box.bottom());
    }
    void add(const Group &other)
    {
        box = box.united(other.box);
        pixels += other.pixels;
        lighter += other.lighter;
        letterBottoms.insert(letterBottoms.end(), other.letterBottoms.begin(), other.letterBottoms.end());
        marks.insert(marks.end(), other.marks.begin(), other.marks.end());
    }
    bool hasLetters() const { return !letterBottoms.empty(); }
    int glyphs() const { return int(letterBottoms.size() + marks.size()); }

    // The row its letters stand on: the lower middle of their bottoms, so
    // that descenders (a few letters of most words) and the odd letter that
    // overshoots the line do not move it; its lowest mark's bottom where it
    // has no letters.
    int baseline() const
    {
        if (!hasLetters()) {
            int bottom = box.top();
            for (const QRect &mark : marks)
                bottom = std::max(bottom, mark.bottom());
            return bottom;
        }
        std::vector<int> bottoms = letterBottoms;
        const auto middle = bottoms.begin() + std::ptrdiff_t((bottoms.size() - 1) / 2);
        std::nth_element(bottoms.begin(), middle, bottoms.end());
        return *middle;
    }
};

// What a line of marks alone says: each dot a ".", each bar a "-", two of
// them one over the other a ":" or an "=", a wide bar as many of those as
// characters would fill it; a blank where they stand a character or more
// apart. A line reader scales a line
// by its letters, and with none it takes dots and bars for letters ("..."
// comes back "wee").
QString signsOf(std::vector<QRect> marks, double characterWidth)
{
    std::sort(marks.begin(), marks.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    const auto isBar = [](const QRect &mark) { return mark.width() >= 2 * mark.height() && mark.width() >= 3; };
    QString signs;
    int right = INT_MIN;
    for (std::size_t i = 0; i < marks.size();) {
        // The marks one over the other make one sign.
        QRect sign = marks[i];
        std::size_t next = i + 1;
        while (next < marks.size() && marks[next].left() <= sign.right())
            sign = sign.united(marks[next++]);
        const std::size_t count = next - i;
        const bool bar = isBar(marks[i]);
        // Signs side by side stand less than a letter's width apart, a blank
        // between them more than one and a half.
        if (right != INT_MIN && sign.left() - right - 1 >= 1.5 * characterWidth)
            signs += u' ';
        const int repeat = bar ? std::max(1, int(std::lround(sign.width() / (1.2 * characterWidth)))) : 1;
        const QChar c = count >= 2 ? (bar ? u'=' : u':') : (bar ? u'-' : u'.');
        signs += QString(repeat, c);
        right = sign.right();
        i = next;
    }
    return signs;
}

int verticalOverlap(const QRect &a, const QRect &b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

int horizontalGap(const QRect &a, const QRect &b)
{
    return std::max(a.left(), b.left()) - std::min(a.right(), b.right()) - 1;
}

// The widest gap between two glyphs of one line: about two line heights, so
// that word gaps and tabs stay inside a line and panels and columns do not.
int widestGap(const QRect &line, const QRect &glyph, int typical)
{
    const int height = std::min(std::max(line.height(), glyph.height()), 3 * typical);
    return std::max(2 * typical + 2, height * 3 / 2 + 2);
}

// A picture beside text (a photo, an avatar) has strokes enough to pass for
// one large glyph, and the lines level with it would join it into one line
// many times their height, which the reader cannot make out. Shapes whose
// heights differ more than threefold, the taller above three heights of the
// page's text, are never one line.
bool comparableHeights(const QRect &a, const QRect &b, int typical)
{
    const int taller = std::max(a.height(), b.height());
    return taller <= 3 * std::min(a.height(), b.height()) || taller <= 3 * typical;
}

bool sameLine(const QRect &a, const QRect &b, int typical)
{
    const int overlap = verticalOverlap(a, b);
    return overlap * 2 >= std::min(a.height(), b.height()) && horizontalGap(a, b) <= widestGap(a, b, typical)
        && comparableHeights(a, b, typical);
}

} // namespace

QImage TextLineFinder::grayImage(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    // Transparent pixels count as the white they would be shown on.
    if (image.hasAlphaChannel()) {
        QImage flattened(image.size(), QImage::Format_RGB32);
        flattened.fill(Qt::white);
        QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(flattened.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(in[x]);
                out[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
            }
        }
        return flattened.convertToFormat(QImage::Format_Grayscale8);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

std::vector<TextLineFinder::Line> TextLineFinder::findLines(const QImage &gray, QImage *withoutRules)
{
    if (gray.isNull() || gray.format() != QImage::Format_Grayscale8)
        return {};
    Ink ink = findInk(gray);
    std::vector<Glyph> glyphs = glyphsOf(ink);
    int typical = medianHeight(glyphs);
    if (typical == 0)
        return {};
    const Rules rules(gray, typical);
    if (rules.any()) {
        ink = rules.cut(ink);
        glyphs = glyphsOf(ink);
        typical = medianHeight(glyphs);
        if (withoutRules) {
            *withoutRules = gray.copy();
            rules.erase(*withoutRules);
        }
        if (typical == 0)
            return {};
    } else if (withoutRules) {
        *withoutRules = gray;
    }
    std::erase_if(glyphs, [typical](const Glyph &g) { return !isTextLike(g, typical); });

    // Letters first, left to right, each joining the line it overlaps most;
    // then the marks too small to say which line they sit on by themselves
    // (dots, commas, accents) join the nearest line.
    const auto isMark = [typical](const Glyph &g) { return g.box.height() * 5 <= typical * 2; };
    std::vector<const Glyph *> letters;
    std::vector<const Glyph *> marks;
    for (const Glyph &g : glyphs) {
        // A mark on the frame's upper or lower edge is what it cut off of
        // something beyond (a letter, a terminal's cursor), no sign of the
        // line beside it.
        if (isMark(g) && (g.box.top() <= 0 || g.box.bottom() >= gray.height() - 1))
            continue;
        (isMark(g) ? marks : letters).push_back(&g);
    }
    // The width of a usual letter, what a character takes beside marks.
    std::vector<int> widths;
    for (const Glyph *g : letters)
        widths.push_back(g->box.width());
    double letterWidth = typical * 0.8;
    if (!widths.empty()) {
        const auto middle = widths.begin() + std::ptrdiff_t(widths.size() / 2);
        std::nth_element(widths.begin(), middle, widths.end());
        letterWidth = *middle;
    }
    std::sort(letters.begin(), letters.end(), [](const Glyph *a, const Glyph *b) {
        return std::pair(a->box.left(), a->box.top()) < std::pair(b->box.left(), b->box.top());
    });

    // Only lines that end within reach of the next letter can take it.
    const int reach = widestGap(QRect(0, 0, 1, 3 * typical), QRect(), typical);
    std::vector<Group> groups;
    std::vector<int> open;
    for (const Glyph *g : letters) {
        std::erase_if(open, [&](int i) { return groups[std::size_t(i)].box.right() + reach < g->box.left(); });
        int best = -1;
        double bestOverlap = 0;
        int bestGap = 0;
        for (int i : open) {
            const QRect &line = groups[std::size_t(i)].box;
            const int gap = g->box.left() - line.right() - 1;
            if (gap > widestGap(line, g->box, typical) || !comparableHeights(line, g->box, typical))
                continue;
            const double overlap
                = double(verticalOverlap(line, g->box)) / double(std::min(line.height(), g->box.height()));
            if (overlap < 0.5)
                continue;
            if (best < 0 || overlap > bestOverlap || (overlap == bestOverlap && gap < bestGap)) {
                best = i;
                bestOverlap = overlap;
                bestGap = gap;
            }
        }
        if (best < 0) {
            best = int(groups.size());
            groups.emplace_back();
            open.push_back(best);
        }
        groups[std::size_t(best)].add(*g, false);
    }

    const auto byTop = [](const Group &a, const Group &b) { return a.box.top() < b.box.top(); };
    std::sort(groups.begin(), groups.end(), byTop);
    int tallest = 0;
    for (const Group &group : groups)
        tallest = std::max(tallest, group.box.height());
    // Marks with no line near (a "==" or "..." by itself) gather into lines
    // of their own, each within half a line height of the others and about
    // a character apart.
    const int markReach = std::max(2, typical / 2);
    for (const Glyph *g : marks) {
        const QPoint centre = g->box.center();
        // Lines whose reach (half a line above, a third below) holds the mark.
        Group probe;
        probe.box = QRect(0, centre.y() - 2 * tallest - markReach, 1, 1);
        auto i = std::lower_bound(groups.begin(), groups.end(), probe, byTop);
        Group *best = nullptr;
        int bestDistance = 0;
        for (; i != groups.end() && i->box.top() <= centre.y() + tallest; ++i) {
            const QRect &line = i->box;
            const int h = line.height();
            int gap = std::max(0, horizontalGap(line, g->box));
            if (i->hasLetters()) {
                if (centre.y() < line.top() - h / 2 || centre.y() > line.bottom() + h / 3)
                    continue;
                if (gap > widestGap(line, g->box, typical))
                    continue;
            } else {
                if (std::abs(centre.y() - line.center().y()) > markReach || gap > typical)
                    continue;
                // Letters come first where both are near.
                gap += typical;
            }
            const int distance = gap + std::abs(centre.y() - line.center().y());
            if (!best || distance < bestDistance) {
                best = &*i;
                bestDistance = distance;
            }
        }
        if (best) {
            best->add(*g, true);
        } else {
            Group alone;
            alone.add(*g, true);
            groups.insert(std::upper_bound(groups.begin(), groups.end(), alone, byTop), alone);
            tallest = std::max(tallest, alone.box.height());
        }
    }

    // Pieces of one line that met only through later glyphs (the dot of an
    // "i" seen before its stem) become one. Sorted by top, a piece can only
    // meet those that start above its bottom.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = i + 1; j < groups.size() && groups[j].box.top() <= groups[i].box.bottom();) {
            if (sameLine(groups[i].box, groups[j].box, typical)) {
                groups[i].add(groups[j]);
                groups.erase(groups.begin() + std::ptrdiff_t(j));
                j = i + 1;
            } else {
                ++j;
            }
        }
    }

    std::vector<Line> lines;
    for (const Group &group : groups) {
        // A speck, a dot or a dash alone, and the strip of a dark button
        // between a light page and its light text, say nothing; marks in a
        // row ("...", "==") do.
        if (group.box.height() * 5 <= typical * 2 && group.glyphs() < 2)
            continue;
        lines.push_back({group.box, group.lighter * 2 > group.pixels, group.baseline(),
            group.hasLetters() ? QString() : signsOf(group.marks, letterWidth)});
    }
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
    });
    return lines;
}

QImage TextLineFinder::lineImage(
    const QImage &gray, const std::vector<Line> &lines, std::size_t index, bool darkOnLight, int *left, int leastHeight)
{
    const Line &line = lines.at(index);
    QRect body = line.box;
    if (body.height() < leastHeight) {
        // Three quarters of a line of text stand above the baseline.
        const int top = std::min(body.top(), line.baseline - leastHeight * 3 / 4);
        body = body.united(QRect(body.left(), top, body.width(), leastHeight));
    }
    const int margin = std::max(3, body.height() / 4);
    const QRect area = body.adjusted(-margin, -margin, margin, margin).intersected(gray.rect());
    if (left)
        *left = area.left();
    const uchar background = medianGray(gray, area);

    // The line reader scales a line to the height of its network from the
    // glyphs' box and a few pixels above and below, cut off where the
    // picture ends: a tight picture blows the glyphs up, and the network then
    // runs over half as many more columns for the same text. A flat band of
    // the line's background above and below keeps them at the size it reads
    // best at. (Sideways, more room only makes it see marks before the first
    // letter.)
    const int border = (body.height() + 1) / 2;
    QImage image(area.size() + QSize(0, 2 * border), QImage::Format_Grayscale8);
    image.fill(background);
    for (int y = 0; y < area.height(); ++y)
        std::copy_n(gray.constScanLine(area.top() + y) + area.left(), area.width(), image.scanLine(border + y));

    QRegion others;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != index && lines[i].box.intersects(area))
            others += lines[i].box.intersected(area);
    }
    others -= line.box;
    for (const QRect &r : others) {
        const QRect local = r.translated(QPoint(0, border) - area.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y)
            std::fill_n(image.scanLine(y) + local.left(), local.width(), background);
    }

    if (darkOnLight && line.lightOnDark)
        image.invertPixels();
    return image;
}

} // namespace framelark
