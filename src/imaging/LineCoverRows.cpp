#include "imaging/LineCover.h"

#include "imaging/LineCoverInk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace framelark::LineCover {

using namespace detail;

namespace {

// How far a cover's rows reach above and below the baseline, in x heights:
// capitals and ascenders rise about 1.3 to 1.5 x heights, accents over small
// letters and most over capitals up to 1.75; descenders, commas and
// brackets drop up to about 0.6 below it.
constexpr double ascent = 1.75;
constexpr double descent = 0.7;
// The dots of i and j and the accents over small letters and capitals
// start this many x heights above the baseline at most.
constexpr double accentFoot = 1.5;

// A glyph this tall, against the tallest of its line, is a letter or a
// digit; dots, commas, dashes and the dot of an i are not.
constexpr double letterShare = 0.45;
// A letter on the baseline this much shorter than the tallest is a small
// letter (a, x, o); capitals, digits and ascenders come within it of each
// other.
constexpr double smallShare = 0.86;
// The height of a font's small letters, as a share of its capitals' and
// digits': 0.68 in the common serif faces to 0.76 in the wide sans ones.
constexpr double capitalToSmall = 0.72;

} // namespace

QRect withItsInk(const QImage &picture, QRect line, int most, int margin)
{
    line &= picture.rect();
    if (line.isEmpty())
        return line;
    const Ink ink(picture, line, edgeDistance);
    const QRect bounds = line.adjusted(-most, -most, most, most) & picture.rect();
    // The ink outside the box that a chain of ink pixels joins to ink on
    // its edge, one piece at a time. A piece as long or as high as `most`
    // is a border, a rule or a neighbour the line touches, not the end of a
    // glyph, and is left out.
    const auto index = [&](int x, int y) {
        return std::size_t(y - bounds.top()) * std::size_t(bounds.width()) + std::size_t(x - bounds.left());
    };
    const auto onBounds = [&](int x, int y) {
        return x == bounds.left() || x == bounds.right() || y == bounds.top() || y == bounds.bottom();
    };
    std::vector<bool> seen(std::size_t(bounds.width()) * std::size_t(bounds.height()), false);
    std::vector<QPoint> pending;
    QRect reached;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const bool edge = y == line.top() || y == line.bottom() || x == line.left() || x == line.right();
            if (!edge || !ink.at(x, y))
                continue;
            pending.assign(1, QPoint(x, y));
            QRect piece;
            bool endless = false;
            while (!pending.empty()) {
                const QPoint at = pending.back();
                pending.pop_back();
                const int right = std::min(at.x() + 1, bounds.right());
                const int bottom = std::min(at.y() + 1, bounds.bottom());
                for (int ny = std::max(at.y() - 1, bounds.top()); ny <= bottom; ++ny)
                    for (int nx = std::max(at.x() - 1, bounds.left()); nx <= right; ++nx) {
                        if (line.contains(nx, ny) || seen[index(nx, ny)] || !ink.at(nx, ny))
                            continue;
                        seen[index(nx, ny)] = true;
                        pending.emplace_back(nx, ny);
                        piece |= QRect(nx, ny, 1, 1);
                        endless = endless || onBounds(nx, ny);
                    }
            }
            if (!endless && piece.width() < most && piece.height() < most)
                reached |= piece;
        }
    }
    if (reached.isEmpty())
        return line;
    return (line | reached.adjusted(-margin, -margin, margin, margin)) & picture.rect();
}

std::optional<Letters> lettersOf(const QImage &picture, QRect line)
{
    line &= picture.rect();
    if (line.isEmpty())
        return std::nullopt;
    const Ink ink(picture, line);
    const int width = line.width();
    const int height = line.height();
    // How much of each pixel the glyphs cover, by the line's own contrast.
    std::vector<float> coverage(std::size_t(width) * std::size_t(height));
    int strongest = 0;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(ink.pixels().constScanLine(line.top() + y));
        for (int x = 0; x < width; ++x) {
            const int d = distance(row[line.left() + x], ink.page());
            coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)] = float(d);
            strongest = std::max(strongest, d);
        }
    }
    if (strongest <= inkDistance)
        return std::nullopt;
    for (float &c : coverage)
        c /= float(strongest);

    // The glyphs, one connected piece of ink at a time: pixels nearly half
    // covered or more, so that thin strokes hold together and the smoothed
    // edges between neighbouring letters of small text don't join them. A
    // glyph's top and bottom are its first and last rows with half a pixel
    // of ink or more: what a row holds of a glyph's smoothed edge stays the
    // same wherever the glyph falls across the pixel grid, and so whatever
    // letters come before it.
    constexpr float solid = 0.45f;
    struct Glyph {
        int top, bottom, left, right;
    };
    std::vector<Glyph> glyphs;
    // Which glyph each pixel belongs to, by its place in `glyphs`.
    std::vector<int> glyphOf(coverage.size(), -1);
    std::vector<std::size_t> members;
    std::vector<bool> seen(coverage.size(), false);
    std::vector<std::size_t> pending;
    std::vector<float> rowInk(std::size_t(height), 0.0f);
    for (std::size_t start = 0; start < coverage.size(); ++start) {
        if (seen[start] || coverage[start] <= solid)
            continue;
        seen[start] = true;
        pending.assign(1, start);
        members.clear();
        int first = height;
        int last = -1;
        int left = width;
        int right = -1;
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            members.push_back(at);
            const int x = int(at % std::size_t(width));
            const int y = int(at / std::size_t(width));
            first = std::min(first, y);
            last = std::max(last, y);
            left = std::min(left, x);
            right = std::max(right, x);
            rowInk[std::size_t(y)] += coverage[at];
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    const std::size_t next = std::size_t(ny) * std::size_t(width) + std::size_t(nx);
                    if (!seen[next] && coverage[next] > solid) {
                        seen[next] = true;
                        pending.push_back(next);
                    }
                }
        }
        Glyph glyph {height, -1, left, right};
        for (int y = first; y <= last; ++y) {
            if (rowInk[std::size_t(y)] >= 0.5f) {
                glyph.top = std::min(glyph.top, y);
                glyph.bottom = y;
            }
            rowInk[std::size_t(y)] = 0;
        }
        if (glyph.bottom >= 0) {
            for (const std::size_t at : members)
                glyphOf[at] = int(glyphs.size());
            glyphs.push_back(glyph);
        }
    }
    // The pieces inside another glyph (the a of an @) are not letters.
    const auto inside = [&](const Glyph &g) {
        return std::any_of(glyphs.begin(), glyphs.end(), [&](const Glyph &o) {
            return &o != &g && o.left <= g.left && g.right <= o.right && o.top <= g.top && g.bottom <= o.bottom;
        });
    };
    // A box a reader reports, or one padded, may end inside a glyph of the
    // text beside it. The piece the box's side cuts through, its ink running
    // on past the box, is no shorter than the box's rows of that glyph, but
    // may be shorter than any small letter (a sliver of an @ stands on the
    // baseline): it may tell how tall the letters rise, never how short.
    std::vector<bool> cut(glyphs.size(), false);
    for (const int side : {0, width - 1}) {
        const int beyond = line.left() + side + (side == 0 ? -1 : 1);
        if (beyond < 0 || beyond >= picture.width())
            continue;
        for (int y = 0; y < height; ++y) {
            const int g = glyphOf[std::size_t(y) * std::size_t(width) + std::size_t(side)];
            if (g >= 0 && float(ink.strength(beyond, line.top() + y)) > solid * float(strongest))
                cut[std::size_t(g)] = true;
        }
    }
    int tallest = 0;
    for (const Glyph &g : glyphs)
        tallest = std::max(tallest, g.bottom - g.top + 1);
    std::vector<Glyph> letters;
    std::vector<bool> letterCut;
    std::vector<bool> isLetter(glyphs.size(), false);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].bottom - glyphs[i].top + 1 >= letterShare * tallest && !inside(glyphs[i])) {
            letters.push_back(glyphs[i]);
            letterCut.push_back(cut[i]);
            isLetter[i] = true;
        }
    if (letters.size() < 2)
        return std::nullopt;

    // The baseline is the row where most of the letters' strokes end: each
    // column of each letter ends on it at its last solid pixel. Counted by
    // columns rather than by letters, it holds where letters run together
    // (the smoothed edges of small light text on a dark page join them), and
    // a thin stroke that breaks off (the slant of a small serif N), the
    // rounded foot of an o that dips a little below the line or the tail of
    // a y each add a column or two at another row. Rows below that the most
    // columns end on win over rows above it where as many do: the tops of
    // the arches of n and m end columns too.
    // Only a row some letter ends on is a baseline: the bars of a 4 (and
    // of a 2 or a 5 whose thin stroke breaks off at a small size) end many
    // columns too, and on a line of digits with several 4s the most.
    // The faint foot of a rounded stroke, below its last solid pixel,
    // still ends the column: without it an o or a 0 ends a row higher than
    // an n or a 1 beside it.
    constexpr float fade = 0.2f;
    std::map<int, int> columnEnds;
    const auto fadeEnd = [&](int x, int y) {
        while (y + 1 < height && coverage[std::size_t(y + 1) * std::size_t(width) + std::size_t(x)] > fade)
            ++y;
        return y;
    };
    for (int x = 0; x < width; ++x) {
        int lastOf = -1;
        int lastRow = -1;
        for (int y = 0; y < height; ++y) {
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const int g = glyphOf[at];
            if (g >= 0 && isLetter[std::size_t(g)]) {
                if (g != lastOf && lastOf >= 0)
                    ++columnEnds[fadeEnd(x, lastRow)];
                lastOf = g;
                lastRow = y;
            }
        }
        if (lastOf >= 0)
            ++columnEnds[fadeEnd(x, lastRow)];
    }
    const auto letterEndsNear = [&](int row) {
        return std::any_of(
            letters.begin(), letters.end(), [&](const Glyph &g) { return std::abs(g.bottom - row) <= 1; });
    };
    const auto mostEndsFrom = [&](int from) {
        int found = 0;
        int mostEnds = 0;
        for (const auto &[row, count] : columnEnds)
            if (row >= from && count >= mostEnds && letterEndsNear(row)) {
                found = row;
                mostEnds = count;
            }
        return found;
    };
    int baseline = mostEndsFrom(0);
    // Where more than twice as many letters as stand on that row stand
    // lower, and rise as high as any letter of the line, the row was a
    // bar's: digits and capitals stand on the baseline below it. The
    // letters that drop below the line (y, p, g) rise no higher than the
    // small letters, so a line with many of them keeps its row.
    int highest = height;
    for (const Glyph &g : letters)
        highest = std::min(highest, g.top);
    const auto standingOn = [&](int row, bool full) {
        return int(std::count_if(letters.begin(), letters.end(), [&](const Glyph &g) {
            return std::abs(g.bottom - row) <= 1 && (!full || g.top - highest <= std::max(1, tallest / 8));
        }));
    };
    int lower = -1;
    int most = 2 * standingOn(baseline, false);
    for (const Glyph &g : letters)
        if (g.bottom > baseline + 1 && standingOn(g.bottom, true) > most) {
            lower = g.bottom;
            most = standingOn(g.bottom, true);
        }
    if (lower >= 0)
        baseline = mostEndsFrom(lower - 1);
    // The letters that stand on the baseline, and the tallest of them: a
    // capital, a digit or an ascender.
    // A thin stroke of a light face that fades below solid ink parts a
    // letter in two, one piece right on top of the other (the arcs of an s):
    // the letter rises to the top of the pieces stacked on it.
    const auto topOf = [&](const Glyph &letter) {
        int top = letter.top;
        for (bool grew = true; grew;) {
            grew = false;
            for (const Glyph &g : glyphs)
                if (g.top < top && g.bottom >= top - 1 && g.bottom < letter.bottom && g.left <= letter.right
                    && letter.left <= g.right) {
                    top = g.top;
                    grew = true;
                }
        }
        return top;
    };
    std::vector<std::pair<int, bool>> heights;
    int standing = 0;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (std::abs(letters[i].bottom - baseline) <= 1) {
            heights.emplace_back(baseline - topOf(letters[i]) + 1, letterCut[i]);
            standing = std::max(standing, heights.back().first);
        }
    if (standing < 2)
        return std::nullopt;
    std::map<int, int> smallHeights;
    std::map<int, int> tallHeights;
    for (const auto &[h, cutThrough] : heights) {
        if (h >= smallShare * standing)
            ++tallHeights[h];
        else if (!cutThrough)
            ++smallHeights[h];
    }
    const auto commonest = [](const std::map<int, int> &counts) {
        int value = 0;
        int most = 0;
        for (const auto &[h, count] : counts)
            if (count > most) {
                value = h;
                most = count;
            }
        return value;
    };
    // Letters all of one height are small letters or capitals and digits:
    // the dot over an i or a j tells a line of small letters. The thin
    // stem of an i in a light monospace face fades below solid ink and
    // leaves no letter under its dot, but a stroke of fainter ink down to
    // the baseline still: no capital or digit has a stroke straight down
    // under an accent's dots.
    const auto stemUnder = [&](const Glyph &dot) {
        for (int x = std::max(dot.left - 1, 0); x <= std::min(dot.right + 1, width - 1); ++x) {
            bool whole = true;
            for (int y = std::max(baseline - standing + 2, 0); y <= baseline && whole; ++y)
                whole = coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)] > fade;
            if (whole)
                return true;
        }
        return false;
    };
    const bool dotted = std::any_of(glyphs.begin(), glyphs.end(), [&](const Glyph &dot) {
        const int size = dot.bottom - dot.top + 1;
        return 2 * size <= standing && 3 * (dot.right - dot.left + 1) <= standing && dot.bottom < baseline - standing + 1
            && (std::any_of(letters.begin(), letters.end(),
                    [&](const Glyph &l) {
                        return std::abs(l.bottom - baseline) <= 1 && l.left <= dot.right && dot.left <= l.right
                            && 3 * (l.right - l.left + 1) <= standing && l.top > dot.bottom
                            && 2 * (l.top - dot.bottom) <= standing + 2;
                    })
                || (2 * (baseline - standing + 1 - dot.bottom) <= standing + 2 && stemUnder(dot)));
    });
    const bool allSmall = smallHeights.empty() && dotted;
    // The small letters' height is the one most of them share: the round
    // ones rise a little above the flat ones, by a row or not depending on
    // where they fall on the pixel grid, and the line's letters would
    // otherwise decide which is taken. A line of capitals and digits alone
    // has none: its font's small letters are about this share of their
    // height.
    const int xHeight = !smallHeights.empty() ? commonest(smallHeights)
        : allSmall                            ? commonest(tallHeights)
                                              : int(std::lround(capitalToSmall * commonest(tallHeights)));
    if (xHeight < 2)
        return std::nullopt;
    return Letters {line.top() + baseline, xHeight};
}

QRect rows(const QImage &picture, QRect line, Letters letters, int margin, int gap, Reach least)
{
    line &= picture.rect();
    if (line.isEmpty() || letters.xHeight < 1)
        return line;
    // Glyphs by their plain ink: the faint edges of smoothing join the
    // letters of a line, and at a tight line spacing the lines, into one.
    const Ink ink(picture, line, solidDistance);
    const int up = int(std::ceil(ascent * letters.xHeight));
    const int down = int(std::ceil(descent * letters.xHeight));
    const int bandTop = letters.baseline - up - margin;
    const int bandBottom = letters.baseline + down + margin;
    // The x height of a line of capitals and digits alone is a guess from a
    // share common to many fonts, a row or two off in others: the band of
    // such a line and that of a line with small letters of the same font
    // differ by as much. Where the band fits within `least`, the rows run
    // that far whatever the letters, and other ink is looked for just as
    // far: how tall a cover is then tells nothing of what it hides.
    const bool fits = up + margin <= least.top && down + margin <= least.bottom;
    const int spread = up + down;
    const int reachTop = fits ? letters.baseline - least.top : bandTop;
    const int reachBottom = fits ? letters.baseline + least.bottom : bandBottom;
    const int lookTop = fits ? std::min(reachTop - gap - 1, line.top()) : std::min(bandTop, line.top()) - spread;
    const int lookBottom
        = fits ? std::max(reachBottom + gap + 1, line.bottom()) : std::max(bandBottom, line.bottom()) + spread;
    const int coreTop = letters.baseline - letters.xHeight + 1;
    // How far the line's rows stretch each way: to the next thing on them
    // (other text, a border, the picture's edge), past the ends of glyphs
    // the line's box cuts. Other ink above and below is looked for across
    // all of it, whatever the length of the line's text.
    const auto wall = [&](int from, int step, int limit) {
        const auto inkDown = [&](int x) { return ink.inColumn(x, coreTop, letters.baseline); };
        int x = from;
        while (x != limit && inkDown(x + step))
            x += step;
        while (x != limit && !inkDown(x + step))
            x += step;
        return x;
    };
    const QRect window
        = QRect(QPoint(wall(line.left(), -1, 0), lookTop), QPoint(wall(line.right(), 1, picture.width() - 1), lookBottom))
        & picture.rect();
    const auto index = [&](int x, int y) {
        return std::size_t(y - window.top()) * std::size_t(window.width()) + std::size_t(x - window.left());
    };
    // Each connected piece of ink is one of the row's (a glyph standing on
    // its baseline, the dot or accent above one, a rule or wave drawn under
    // its text), the line's own where it reaches into the line's columns,
    // or another's (a neighbour line's letters, dots and descenders, a
    // border). Pieces that cross the row's letters and run out of the
    // window (a cell's border, a picture behind the text) are neither.
    std::vector<bool> seen(std::size_t(window.width()) * std::size_t(window.height()), false);
    std::vector<QPoint> pending;
    // The line's own ink that is plainly ink, and the columns of all of it.
    QRect own;
    QRect ownColumns;
    std::vector<bool> otherInRow(std::size_t(window.height()), false);
    std::vector<QPoint> piece;
    // Ink of the line's own that touches a grid or a neighbour line's,
    // taken once the other ink is known: what lies between the other ink
    // nearest the line above and below.
    std::vector<QPoint> touching;
    std::vector<QRect> marks;
    std::vector<QRect> stems; // of an i or a j, say

    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x) {
            if (seen[index(x, y)] || !ink.at(x, y))
                continue;
            seen[index(x, y)] = true;
            pending.assign(1, QPoint(x, y));
            piece.clear();
            QRect box;
            QRect solid;
            bool core = false;
            bool endless = false;
            while (!pending.empty()) {
                const QPoint at = pending.back();
                pending.pop_back();
                piece.push_back(at);
                box |= QRect(at, QSize(1, 1));
                if (ink.strength(at.x(), at.y()) > solidDistance)
                    solid |= QRect(at, QSize(1, 1));
                core = core || (at.y() >= coreTop && at.y() <= letters.baseline);
                endless = endless || at.x() == window.left() || at.x() == window.right() || at.y() == window.top()
                    || at.y() == window.bottom();
                for (int ny = std::max(at.y() - 1, window.top()); ny <= std::min(at.y() + 1, window.bottom()); ++ny)
                    for (int nx = std::max(at.x() - 1, window.left()); nx <= std::min(at.x() + 1, window.right());
                         ++nx) {
                        if (seen[index(nx, ny)] || !ink.at(nx, ny))
                            continue;
                        seen[index(nx, ny)] = true;
                        pending.emplace_back(nx, ny);
                    }
            }
            bool rows = false;
            if (core)
                rows = !endless;
            else if (endless || box.top() < bandTop - margin || box.bottom() > bandBottom)
                rows = false;
            else if (box.bottom() < coreTop) {
                // A dot, an accent, or a neighbour line's stop or comma: told
                // once the line's stems and the other ink are known.
                if (box.right() >= line.left() && box.left() <= line.right()) {
                    marks.push_back(box);
                    continue;
                }
                rows = false;
            } else
                rows = box.width() >= 2 * letters.xHeight; // an underline or a wave, not a neighbour's dot
            if (rows && core && 2 * box.width() <= std::max(letters.xHeight, 4))
                stems.push_back(box);
            if (rows) {
                if (box.right() < line.left() || box.left() > line.right())
                    continue;
                if (box.top() >= bandTop - margin && box.bottom() <= bandBottom) {
                    own |= solid.isEmpty() ? box : solid;
                    ownColumns |= box;
                    continue;
                }
                // A glyph that a neighbour line's touches at a tight line
                // spacing (a descender meeting an ascender): its part in the
                // line's band and short of the neighbour's other ink.
                for (const QPoint &p : piece)
                    if (p.y() >= bandTop - margin && p.y() <= bandBottom && ink.strength(p.x(), p.y()) > solidDistance)
                        touching.push_back(p);
            } else if (!core) {
                for (const QPoint &p : piece)
                    otherInRow[std::size_t(p.y() - window.top())] = true;
            } else {
                // A grid or a frame around the line, which its glyphs may
                // touch (a spelling checker's wave drawn down to the cell's
                // border): its rules across the window are other ink, its
                // rules down it are neither, and what is left of it within
                // the line's columns is the line's own.
                std::vector<bool> mask(seen.size(), false);
                for (const QPoint &p : piece)
                    mask[index(p.x(), p.y())] = true;
                const int acrossRule = 4 * letters.xHeight;
                const int downRule = bandBottom - bandTop + 1;
                std::vector<bool> ruleRow(std::size_t(window.height()), false);
                std::vector<bool> ruleColumn(std::size_t(window.width()), false);
                for (int ry = box.top(); ry <= box.bottom(); ++ry) {
                    int run = 0;
                    for (int rx = box.left(); rx <= box.right() && run < acrossRule; ++rx)
                        run = mask[index(rx, ry)] ? run + 1 : 0;
                    ruleRow[std::size_t(ry - window.top())] = run >= acrossRule;
                }
                for (int rx = box.left(); rx <= box.right(); ++rx) {
                    int run = 0;
                    for (int ry = box.top(); ry <= box.bottom() && run < downRule; ++ry)
                        run = mask[index(rx, ry)] ? run + 1 : 0;
                    ruleColumn[std::size_t(rx - window.left())] = run >= downRule;
                }
                for (const QPoint &p : piece) {
                    if (ruleRow[std::size_t(p.y() - window.top())])
                        otherInRow[std::size_t(p.y() - window.top())] = true;
                    else if (!ruleColumn[std::size_t(p.x() - window.left())] && p.x() >= line.left()
                        && p.x() <= line.right() && p.y() >= bandTop - margin && p.y() <= bandBottom
                        && ink.strength(p.x(), p.y()) > solidDistance)
                        touching.push_back(p);
                }
            }
        }
    // The other ink nearest the line's letters above and below them.
    const auto nearestAbove = [&] {
        std::optional<int> found;
        for (int y = coreTop - 1; y >= window.top() && !found; --y)
            if (otherInRow[std::size_t(y - window.top())])
                found = y;
        return found;
    };
    std::optional<int> otherAbove = nearestAbove();
    for (const QRect &mark : marks) {
        // A dot or an accent sits just above the small letters or the
        // capitals, or just above a stem (the dot of an i or a j); a
        // neighbour line's full stops and commas, which can come as near at
        // a tight line spacing, sit higher, or among the neighbour's other
        // ink.
        const bool overStem = std::any_of(stems.begin(), stems.end(), [&](const QRect &stem) {
            return stem.left() <= mark.right() && mark.left() <= stem.right() && stem.top() > mark.bottom()
                && 2 * (stem.top() - mark.bottom()) <= letters.xHeight + 4;
        });
        const bool near = mark.bottom() >= letters.baseline - int(std::ceil(accentFoot * letters.xHeight));
        if ((overStem || near) && (!otherAbove || mark.top() > *otherAbove)) {
            own |= mark;
        } else {
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                otherInRow[std::size_t(y - window.top())] = true;
        }
    }
    otherAbove = nearestAbove();
    std::optional<int> otherBelow;
    for (int y = letters.baseline + 1; y <= window.bottom() && !otherBelow; ++y)
        if (otherInRow[std::size_t(y - window.top())])
            otherBelow = y;
    for (const QPoint &p : touching)
        if ((!otherAbove || p.y() > *otherAbove) && (!otherBelow || p.y() < *otherBelow))
            own |= QRect(p, QSize(1, 1));
    if (own.isEmpty())
        own = QRect(QPoint(line.left(), coreTop), QPoint(line.right(), letters.baseline)) & picture.rect();
    // The band, or up to the other ink above and below it where that lies
    // near: between the lines of a paragraph, the rows of a table or a
    // list, the rows are the page's and tell nothing of the letters. Never
    // short of the line's own ink, and with a margin round that for its
    // smoothed edges where no other ink is near. Next to other ink the rows
    // stop just short of its smoothed edge, the row of faint pixels beside
    // its last plain row, wherever the line's own letters end: a gap kept
    // from them would give a line whose ascenders or descenders nearly meet
    // its neighbours' (lines set tight) other rows than one of capitals.
    const auto faintBeside = [&](int other, int step) {
        const int y = other + step;
        if (y < 0 || y >= picture.height())
            return 0;
        for (int x = window.left(); x <= window.right(); ++x) {
            if (ink.strength(x, y) == 0)
                continue;
            for (int dx = -1; dx <= 1; ++dx)
                if (window.left() <= x + dx && x + dx <= window.right() && ink.at(x + dx, other))
                    return 1;
        }
        return 0;
    };
    const int top = otherAbove ? std::min(*otherAbove + 1 + faintBeside(*otherAbove, 1), own.top())
                               : std::min(reachTop, own.top() - margin);
    const int bottom = otherBelow ? std::max(*otherBelow - 1 - faintBeside(*otherBelow, -1), own.bottom())
                                  : std::max(reachBottom, own.bottom() + margin);
    ownColumns |= own;
    const int left = std::min(line.left(), ownColumns.left() - margin);
    const int right = std::max(line.right(), ownColumns.right() + margin);
    return QRect(QPoint(left, top), QPoint(right, bottom)) & picture.rect();
}

} // namespace framelark::LineCover
