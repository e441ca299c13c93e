#include "imaging/TextRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace framelark::textlines {

namespace {

// How far a rule reaches across its sides: a line up to three pixels
// thick has background two or three pixels from each of its pixels.
constexpr int ruleReach = 3;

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
    using Found = LineStretch;

    // Takes the next pixel: its grey and whether (and how) it lies on a thin
    // line. Returns the stretch the pixel ended, if it ended one as long as
    // `longest` that lay on a thin line for half its length. With `gaps`, a
    // single pixel off the line does not end it when the next one is on it
    // again: a bar drawn a character cell at a time, the font leaving a
    // pixel between the cells.
    std::optional<Found> next(
        int at, int value, const std::optional<ThinLine> &thin, int longest, int letter, bool gaps = false)
    {
        if (thin) {
            std::optional<Found> ended;
            if (m_first < 0 || thin->side != m_side) {
                ended = end(longest);
                m_first = at;
                m_gapAt = -1;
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
        if (gaps && m_first >= 0 && at == m_last + 1 && m_thin > 1 && m_gapAt != at - 2) {
            m_gapAt = at;
            return std::nullopt;
        }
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

    // Where the stretch being followed began.
    int first() const { return m_first; }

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
    // The last pixel off the line that did not end it.
    int m_gapAt = -1;
};

// Whether a line found along a stretch has its background on both sides
// over most of its length: on each side, both pixels two and three pixels
// from it alike and standing apart from it the way its background does (or
// the side lies outside the picture). The strip of a coloured band above or
// below bold letters lighter than the band, with the page beyond it as
// light as they are, stands out from both like a line; but the band goes on
// between every letter's strokes, so that side holds the strip's own grey
// in a quarter of its columns or more: no background, whatever the other
// columns hold (letters as light as the page). Such a strip is no letter's,
// but it is the band the letters stand on, not to be painted over with the
// page.
template<typename Pixel, typename Before, typename After>
bool groundOnBothSides(const LineStretch &found, Pixel pixel, Before before, After after)
{
    constexpr int same = inkContrast / 4;
    const auto ground = [&](int value, const std::array<int, 2> &side) {
        if (side[0] < 0 && side[1] < 0)
            return true;
        return side[0] >= 0 && side[1] >= 0 && std::abs(side[0] - side[1]) <= same
            && found.line.side * (value - side[0]) > inkContrast;
    };
    const auto own = [&](int value, const std::array<int, 2> &side) {
        return std::abs(side[0] - value) <= same && std::abs(side[1] - value) <= same;
    };
    int first = 0;
    int second = 0;
    int bandBefore = 0;
    int bandAfter = 0;
    for (int at = found.first; at <= found.last; ++at) {
        const int value = pixel(at);
        first += ground(value, before(at)) ? 1 : 0;
        second += ground(value, after(at)) ? 1 : 0;
        bandBefore += own(value, before(at)) ? 1 : 0;
        bandAfter += own(value, after(at)) ? 1 : 0;
    }
    const int length = found.last - found.first + 1;
    return first * 2 >= length && second * 2 >= length && bandBefore * 4 < length && bandAfter * 4 < length;
}

// Whether a line found along a stretch is of one grey over most of its
// length, as the strip of a band is. A line whose grey keeps changing (a
// spelling checker's wave, found along its middle row, red and pink in
// turn) is no band's edge but a mark on the page, painted over as a rule.
template<typename Pixel> bool oneGrey(const LineStretch &found, Pixel pixel)
{
    std::vector<int> values;
    for (int at = found.first; at <= found.last; ++at)
        values.push_back(pixel(at));
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    const int typical = *middle;
    const auto alike = std::count_if(
        values.begin(), values.end(), [&](int value) { return std::abs(value - typical) <= inkContrast / 4; });
    return alike * 4 >= std::ssize(values) * 3;
}

int longestStroke(int typical)
{
    return std::max(3 * typical, 24);
}

} // namespace

TextRules::TextRules(const QImage &gray, int typical)
    : m_across(static_cast<std::size_t>(gray.height()))
    , m_down(static_cast<std::size_t>(gray.height()))
    , m_edgesAcross(static_cast<std::size_t>(gray.height()))
    , m_edgesDown(static_cast<std::size_t>(gray.height()))
{
    // A grid's lines cross: where one does, the other is no thin line
    // between two stretches of background, and a column's line would
    // break at every row's into pieces shorter than a letter. So the
    // lines across are found, then those down passing over them, then
    // those across again passing over those.
    findAcross(gray, typical);
    findDown(gray, typical);
    if (std::any_of(m_down.begin(), m_down.end(), [](const std::vector<int> &columns) { return !columns.empty(); })) {
        for (auto &stretches : m_across)
            stretches.clear();
        for (auto &stretches : m_edgesAcross)
            stretches.clear();
        findAcross(gray, typical);
    }
    findDividers(typical);
}

void TextRules::findDividers(int typical)
{
    // A rule two or three pixels thick is found column by column.
    std::sort(m_linesDown.begin(), m_linesDown.end(),
        [](const QRect &a, const QRect &b) { return std::pair(a.left(), a.top()) < std::pair(b.left(), b.top()); });
    std::vector<QRect> lines;
    for (const QRect &column : m_linesDown) {
        const auto beside = std::find_if(lines.begin(), lines.end(), [&](const QRect &line) {
            return line.right() + 1 == column.left() && line.top() <= column.bottom() && column.top() <= line.bottom();
        });
        if (beside != lines.end())
            *beside = beside->united(column);
        else
            lines.push_back(column);
    }
    for (const QRect &line : lines) {
        // Where a line down ends it may meet the edge of a band or a line
        // across without their crossing.
        bool crossed = false;
        for (int y = line.top() + typical; y <= line.bottom() - typical && !crossed; ++y) {
            crossed = std::any_of(m_across[std::size_t(y)].begin(), m_across[std::size_t(y)].end(),
                [&](const std::pair<int, int> &across) {
                    return across.first < line.left() - ruleReach && across.second > line.right() + ruleReach;
                });
        }
        if (!crossed)
            m_dividers.push_back(line);
    }
}

// The ink less the rules' pixels. Letters that touch a rule (a
// descender on a cell's lower edge, the first letter of a terminal line
// beside the window's border) would otherwise make one shape with it
// and with all the letters it touches, and that shape is no glyph.
Ink TextRules::cut(const Ink &ink) const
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
void TextRules::erase(QImage &gray) const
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
    // Where letters stand close on both sides of a rule (a date right
    // against a sheet's column line, the next cell's word right after it),
    // no side shows the background, and the letters may even pass for the
    // background of a light rule. A rule has one kind along its length, the
    // kind most of its pixels show: what it had beside it nearest along its
    // length goes where its pixels tell nothing or the other kind, as long
    // as the pixel has the rule's grey and is no letter's.
    const auto acrossAt = [&](int x, int y) {
        return beside(at(x, y), {at(x, y - 2), at(x, y - ruleReach)}, {at(x, y + 2), at(x, y + ruleReach)});
    };
    const auto downAt = [&](int x, int y) {
        return beside(at(x, y), {at(x - 2, y), at(x - ruleReach, y)}, {at(x + 2, y), at(x + ruleReach, y)});
    };
    const auto vote = [&](int x, int y, int value) { return value < 0 ? 0 : value > at(x, y) ? 1 : -1; };
    std::vector<int> downKind(static_cast<std::size_t>(width), 0);
    for (int y = 0; y < height; ++y) {
        for (const int x : m_down[std::size_t(y)])
            downKind[std::size_t(x)] += vote(x, y, downAt(x, y));
    }
    struct Painted {
        int rule = -1;
        int ground = -1;
    };
    const auto paint = [&](uchar &pixel, int value, int kind, Painted &last) {
        if (value >= 0 && kind != 0 && (value > pixel) != (kind > 0))
            value = -1;
        if (value >= 0) {
            last = {pixel, value};
            pixel = uchar(value);
        } else if (last.rule >= 0 && std::abs(pixel - last.rule) <= inkContrast / 2) {
            pixel = uchar(last.ground);
        }
    };
    std::vector<Painted> down(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        uchar *row = gray.scanLine(y);
        const auto &edgesAcross = m_edgesAcross[std::size_t(y)];
        for (const auto &stretch : m_across[std::size_t(y)]) {
            if (std::find(edgesAcross.begin(), edgesAcross.end(), stretch) != edgesAcross.end())
                continue;
            const auto &[first, last] = stretch;
            int kind = 0;
            for (int x = first; x <= last; ++x)
                kind += vote(x, y, acrossAt(x, y));
            Painted across;
            for (int x = first; x <= last; ++x)
                paint(row[x], acrossAt(x, y), kind, across);
        }
        const auto &edgesDown = m_edgesDown[std::size_t(y)];
        for (const int x : m_down[std::size_t(y)]) {
            if (!std::binary_search(edgesDown.begin(), edgesDown.end(), x))
                paint(row[x], downAt(x, y), downKind[std::size_t(x)], down[std::size_t(x)]);
        }
    }
}

void TextRules::findAcross(const QImage &gray, int typical)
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
        const auto found = [&](const LineStretch &ended) {
            const auto pixel = [&](int column) { return int(row[column]); };
            const auto before = [&](int column) { return std::array {at(above[0], column), at(above[1], column)}; };
            const auto after = [&](int column) { return std::array {at(below[0], column), at(below[1], column)}; };
            const bool painted = !oneGrey(ended, pixel) || groundOnBothSides(ended, pixel, before, after);
            add(row, width, y, ended, typical, painted);
        };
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
                found(*ended);
        }
        if (const auto ended = stretch.end(longest))
            found(*ended);
    }
}

// Marks the pixels of `row` that stand out from what lies two pixels
// before or after them (most do not, and lie on no thin line).
void TextRules::markCandidates(const uchar *row, const uchar *before, const uchar *after, int width)
{
    m_candidates.resize(std::size_t(width));
    uchar *__restrict marks = m_candidates.data();
    for (int x = 0; x < width; ++x)
        marks[x] = (before && std::abs(row[x] - before[x]) > inkContrast)
            || (after && std::abs(row[x] - after[x]) > inkContrast);
}

// The first pixel from `x` on that may lie on a thin line, or `width`.
int TextRules::nextCandidate(int x, int width) const
{
    if (x >= width)
        return width;
    const void *found = std::memchr(m_candidates.data() + x, 1, std::size_t(width - x));
    return found ? int(static_cast<const uchar *>(found) - m_candidates.data()) : width;
}

// The same along a row: against what lies two pixels to the left and to
// the right.
void TextRules::markCandidatesAcross(const uchar *row, int width)
{
    m_candidates.assign(std::size_t(width), 1);
    uchar *__restrict marks = m_candidates.data();
    for (int x = 2; x + 2 < width; ++x)
        marks[x] = std::abs(row[x] - row[x - 2]) > inkContrast || std::abs(row[x] - row[x + 2]) > inkContrast;
}

// A line across row `y` found, with what lies on it beyond its ends
// (under the letters it passed to either end) for up to a letter's width.
void TextRules::add(const uchar *row, int width, int y, LineStretch found, int letter, bool painted)
{
    for (int x = found.first - 1; x >= 0 && found.first - x <= letter && Stretch::along(found.line, row[x]); --x)
        found.first = x;
    for (int x = found.last + 1; x < width && x - found.last <= letter && Stretch::along(found.line, row[x]); ++x)
        found.last = x;
    m_across[std::size_t(y)].emplace_back(found.first, found.last);
    if (!painted)
        m_edgesAcross[std::size_t(y)].emplace_back(found.first, found.last);
    m_any = true;
}

void TextRules::findDown(const QImage &gray, int typical)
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
        const auto at = [&](int column, int y) {
            return column >= 0 && column < width ? int(gray.constScanLine(y)[column]) : -1;
        };
        const auto along = [&](int y) { return at(x, y); };
        const auto before = [&](int y) { return std::array {at(x - 2, y), at(x - ruleReach, y)}; };
        const auto after = [&](int y) { return std::array {at(x + 2, y), at(x + ruleReach, y)}; };
        const bool ground = groundOnBothSides(found, along, before, after);
        const bool painted = ground || !oneGrey(found, along);
        const auto pixel = [&](int y) { return int(gray.constScanLine(y)[x]); };
        for (int y = found.first - 1; y >= 0 && found.first - y <= typical && Stretch::along(found.line, pixel(y)); --y)
            found.first = y;
        for (int y = found.last + 1; y < height && y - found.last <= typical && Stretch::along(found.line, pixel(y));
             ++y)
            found.last = y;
        for (int r = found.first; r <= found.last; ++r) {
            m_down[std::size_t(r)].push_back(x);
            if (!painted)
                m_edgesDown[std::size_t(r)].push_back(x);
        }
        if (ground)
            m_linesDown.emplace_back(x, found.first, 1, found.last - found.first + 1);
        m_any = true;
    };
    // How long a line down column `x` must be: as long as no letter's
    // stroke is, or as a letter is tall where it hangs from the end of a
    // rule across (the side of a box: a text field sunk into a window,
    // shorter than three letters but no letter).
    const auto shortest = [&](int x, const Stretch &stretch) {
        const int top = stretch.first();
        if (top < 0)
            return longest;
        for (int y = std::max(0, top - 2); y <= top; ++y) {
            for (const auto &[first, last] : m_across[std::size_t(y)]) {
                if (std::abs(first - x) <= 1 || std::abs(last - x) <= 1)
                    return std::min(longest, typical);
            }
        }
        return longest;
    };
    for (int y = 0; y < height; ++y) {
        const uchar *row = gray.constScanLine(y);
        // With the few pixels between two stretches of one line across,
        // where a line down crosses it.
        std::fill(across.begin(), across.end(), 0);
        std::vector<std::pair<int, int>> lines = m_across[std::size_t(y)];
        std::sort(lines.begin(), lines.end());
        // A stretch may lie within another once each has been carried on
        // under the letters at its ends.
        int end = -1;
        for (const auto &[first, last] : lines) {
            const int from = end >= 0 && first - end <= 2 * ruleReach + 2 ? end + 1 : first;
            if (from <= last)
                std::fill(across.begin() + from, across.begin() + last + 1, 1);
            end = std::max(end, last);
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
            if (const auto ended = stretch.next(y, row[x], thin, shortest(x, stretch), typical, true))
                addDown(x, *ended);
            following[std::size_t(x)] = stretch.idle() ? 0 : 1;
        }
    }
    for (int x = 0; x < width; ++x) {
        if (const auto ended = stretches[std::size_t(x)].end(shortest(x, stretches[std::size_t(x)])))
            addDown(x, *ended);
    }
    for (std::vector<int> &columns : m_down)
        std::sort(columns.begin(), columns.end());
    for (std::vector<int> &columns : m_edgesDown)
        std::sort(columns.begin(), columns.end());
}

} // namespace framelark::textlines
