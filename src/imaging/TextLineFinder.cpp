#include "imaging/TextLineFinder.h"

#include "imaging/TextInk.h"
#include "imaging/TextRules.h"

#include <QRegion>

#include <algorithm>
#include <cstdio>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

namespace framelark {

using namespace textlines;

namespace {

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
    // Its letters and its marks, and of each whether it is light on a
    // darker background.
    std::vector<QRect> letters;
    std::vector<QRect> marks;
    std::vector<bool> lightLetters;
    std::vector<bool> lightMarks;

    void add(const Glyph &g, bool mark)
    {
        box = box.isNull() ? g.box : box.united(g.box);
        pixels += g.pixels;
        lighter += g.lighter;
        (mark ? marks : letters).push_back(g.box);
        (mark ? lightMarks : lightLetters).push_back(g.lighter * 2 > g.pixels);
    }
    void add(const Group &other)
    {
        box = box.united(other.box);
        pixels += other.pixels;
        lighter += other.lighter;
        letters.insert(letters.end(), other.letters.begin(), other.letters.end());
        marks.insert(marks.end(), other.marks.begin(), other.marks.end());
        lightLetters.insert(lightLetters.end(), other.lightLetters.begin(), other.lightLetters.end());
        lightMarks.insert(lightMarks.end(), other.lightMarks.begin(), other.lightMarks.end());
    }
    bool lightOnDark() const { return lighter * 2 > pixels; }
    bool hasLetters() const { return !letters.empty(); }
    int glyphs() const { return int(letters.size() + marks.size()); }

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
        std::vector<int> bottoms;
        for (const QRect &letter : letters)
            bottoms.push_back(letter.bottom());
        const auto middle = bottoms.begin() + std::ptrdiff_t((bottoms.size() - 1) / 2);
        std::nth_element(bottoms.begin(), middle, bottoms.end());
        return *middle;
    }
};

// The pieces of a line that dot leaders part (a table of contents' entry,
// its leaders and its page number): the text before them, the leaders, as
// a line of marks alone, and the text after them. A reader takes a long row
// of dots beside letters for letters ("ee ee ee"). Leaders are five dots or
// more in a row on the line's baseline, none of them further from the next
// than two line heights, with no letter among them.
std::vector<Group> partedAtLeaders(const Group &group, int typical)
{
    constexpr std::size_t fewestDots = 5;
    if (!group.hasLetters() || group.marks.size() < fewestDots)
        return {group};
    std::vector<QRect> marks = group.marks;
    std::sort(marks.begin(), marks.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    const auto isDot = [&](const QRect &mark) { return mark.width() * 2 <= typical && mark.height() * 2 <= typical; };
    const auto letterWithin = [&](int left, int right) {
        return std::any_of(group.letters.begin(), group.letters.end(),
            [&](const QRect &letter) { return letter.right() >= left && letter.left() <= right; });
    };
    for (std::size_t first = 0; first < marks.size();) {
        std::size_t last = first;
        while (isDot(marks[first]) && last + 1 < marks.size() && isDot(marks[last + 1])
            && marks[last + 1].left() - marks[last].right() <= 2 * typical
            && !letterWithin(marks[last].right() + 1, marks[last + 1].left() - 1))
            ++last;
        if (last - first + 1 < fewestDots) {
            first = last + 1;
            continue;
        }
        const int from = marks[first].left();
        const int to = marks[last].right();
        std::array<Group, 3> parts;
        const auto place = [&](const QRect &box, bool mark) -> Group & {
            Group &part = parts[box.right() < from ? 0 : box.left() > to ? 2 : 1];
            part.box = part.box.isNull() ? box : part.box.united(box);
            (mark ? part.marks : part.letters).push_back(box);
            return part;
        };
        for (std::size_t i = 0; i < group.letters.size(); ++i)
            place(group.letters[i], false).lightLetters.push_back(group.lightLetters[i]);
        for (std::size_t i = 0; i < group.marks.size(); ++i)
            place(group.marks[i], true).lightMarks.push_back(group.lightMarks[i]);
        std::vector<Group> pieces;
        for (Group &part : parts) {
            if (part.box.isNull())
                continue;
            part.pixels = group.pixels;
            part.lighter = group.lighter;
            pieces.push_back(std::move(part));
        }
        return pieces;
    }
    return {group};
}

// The stretches of a line whose glyphs are of the other kind than most of
// its own: light key names on a terminal's black between dark labels on a
// coloured band, a status line's dark mode name on its band beside light
// text on a darker one, a word in yellow after a dark label on one band. A
// line is read in one kind, and one of the two would come back as noise.
//
// The glyphs go in pieces on one background, and a piece in parts of one
// kind where each part is a word of its own. Which background a glyph
// stands on tells most stretches apart, not its own kind alone (the insides
// of bold letters come out of the ink finding as the other kind). Where a
// stretch begins and ends is the picture's, not the glyphs': the ink
// finding judges a patch of the picture one way, so the first letter of a
// label shares a glyph with the key name before it, and a label that fills
// its cells up to the next key shares its last one with that key. Each end
// goes where the rows with no letter there change from one background to
// the next.
std::vector<std::pair<int, int>> otherKindOf(const Group &group, const QImage &gray)
{
    if (group.letters.size() < 2)
        return {};
    const bool light = group.lightOnDark();
    const auto same = [&](bool l) { return l == light; };
    if (std::all_of(group.lightLetters.begin(), group.lightLetters.end(), same)
        && std::all_of(group.lightMarks.begin(), group.lightMarks.end(), same))
        return {};
    const QRect rows = group.box.adjusted(0, -2, 0, 2).intersected(gray.rect());
    const auto at = [&](int x, int y) { return int(gray.constScanLine(y)[x]); };
    // What a glyph stands on: the most frequent grey of its columns across
    // the line, where the two rows above and below its box, which hold
    // none of it, count four times. (Across the line alone, a dense dark
    // letter on a coloured band, with the black beyond the band, would
    // stand on black, and a bold yellow word on white.)
    const auto groundOf = [&](const QRect &box) {
        std::array<int, 256> counts {};
        const int top = std::max(0, std::min(rows.top(), box.top() - 2));
        const int bottom = std::min(gray.height() - 1, std::max(rows.bottom(), box.bottom() + 2));
        for (int y = top; y <= bottom; ++y) {
            const int beside = y < box.top() ? box.top() - y : y - box.bottom();
            const int weight = beside > 0 && beside <= 2 ? 4 : 1;
            if (weight == 1 && (y < rows.top() || y > rows.bottom()))
                continue;
            for (int x = box.left(); x <= box.right(); ++x)
                counts[std::size_t(at(x, y))] += weight;
        }
        return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    };
    struct Piece {
        int left;
        int right;
        int ground;
        // Its pixels well lighter and well darker than its background.
        int lighter = 0;
        int darker = 0;
        bool isLight() const { return lighter > darker; }
        void add(const Piece &other)
        {
            right = std::max(right, other.right);
            lighter += other.lighter;
            darker += other.darker;
        }
    };
    // Each glyph's kind from its own pixels: a glyph in a patch of the
    // picture taken the other way comes out of the ink finding as that
    // patch's kind.
    std::vector<Piece> glyphs;
    const auto add = [&](const QRect &box) {
        Piece glyph {box.left(), box.right(), groundOf(box)};
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                glyph.lighter += at(x, y) > glyph.ground + inkContrast ? 1 : 0;
                glyph.darker += at(x, y) < glyph.ground - inkContrast ? 1 : 0;
            }
        }
        // A speck between strokes (the background a bold letter or two
        // strokes close together enclose, taken for ink) says nothing of
        // either; nor does a solid patch that its pixels fill nearly
        // whole (the white square of a check box left empty beside its
        // label, a colour's swatch): no letter is drawn so.
        const int area = box.width() * box.height();
        const bool solid = box.width() >= 4 && box.height() >= 4 && (glyph.lighter + glyph.darker) * 5 >= area * 4;
        if (glyph.lighter + glyph.darker >= std::max(3, group.box.height() / 2) && !solid)
            glyphs.push_back(glyph);
    };
    for (const QRect &box : group.letters)
        add(box);
    for (const QRect &box : group.marks)
        add(box);
    // Left to right, of two glyphs that begin together the wider first.
    std::sort(glyphs.begin(), glyphs.end(),
        [](const Piece &a, const Piece &b) { return a.left < b.left || (a.left == b.left && a.right > b.right); });
    const int near = inkContrast / 2;
    const auto sameGround = [&](const Piece &a, const Piece &b) { return std::abs(a.ground - b.ground) <= near; };
    // A glyph within the columns of the one before it, on another
    // background, is the other end of a patch the ink finding took the
    // other way (the rest of a letter that shares a glyph with the key
    // beside it): the borders are found from the picture below.
    for (std::size_t i = 1; i < glyphs.size();) {
        if (glyphs[i].right <= glyphs[i - 1].right && !sameGround(glyphs[i], glyphs[i - 1]))
            glyphs.erase(glyphs.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // Runs of glyphs on one background, left to right; each parted where
    // its glyphs change kind for a word or more, two thirds as wide as the
    // line is high (less is a smoothed edge, a speck, a bold letter's
    // inside).
    const int word = group.box.height() * 2 / 3;
    const auto isWord = [&](const Piece &part) { return part.right - part.left + 1 >= word; };
    std::vector<Piece> pieces;
    for (std::size_t first = 0; first < glyphs.size();) {
        std::size_t last = first + 1;
        while (last < glyphs.size() && sameGround(glyphs[first], glyphs[last]))
            ++last;
        std::vector<Piece> parts;
        for (std::size_t i = first; i < last; ++i) {
            if (!parts.empty() && parts.back().isLight() == glyphs[i].isLight())
                parts.back().add(glyphs[i]);
            else
                parts.push_back(glyphs[i]);
        }
        // What is not a word goes with the part before it (the first with
        // the one after it), and parts of one kind that it kept apart
        // become one.
        for (bool changed = true; changed && parts.size() > 1;) {
            changed = false;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (isWord(parts[i]))
                    continue;
                Piece &into = i > 0 ? parts[i - 1] : parts[1];
                into.left = std::min(into.left, parts[i].left);
                into.add(parts[i]);
                parts.erase(parts.begin() + std::ptrdiff_t(i));
                changed = true;
                break;
            }
            for (std::size_t i = 1; i < parts.size();) {
                if (parts[i].isLight() == parts[i - 1].isLight()) {
                    parts[i - 1].add(parts[i]);
                    parts.erase(parts.begin() + std::ptrdiff_t(i));
                    changed = true;
                } else {
                    ++i;
                }
            }
        }
        // (Kinds are the glyphs' own, the background the piece's.)
        for (Piece &part : parts)
            part.ground = glyphs[first].ground;
        pieces.insert(pieces.end(), parts.begin(), parts.end());
        first = last;
    }
    // Neighbours of two kinds stand apart where they share a background,
    // or where the light one stands on a darker background than the dark
    // one: each kind on a background of its own.
    const auto apart = [&](const Piece &a, const Piece &b) {
        const Piece &lightPiece = a.isLight() ? a : b;
        const Piece &darkPiece = a.isLight() ? b : a;
        return a.isLight() != b.isLight() && (sameGround(a, b) || darkPiece.ground - lightPiece.ground > near);
    };
    // Where the background changes between two pieces: the column most of
    // the rows that change there from the first one's background to the
    // second one's, and hold nothing else (no letter) on either side, agree
    // on. The glyphs may have moved it by a character or two either way;
    // the rows are sought that far, but never as far as the next change
    // beyond it (the next label after a key's name). Without such rows, the
    // first column of the gap between them that holds more of the second
    // one's grey than of the first one's. Between two pieces on one
    // background, halfway along the gap.
    const int cell = std::max(3, group.box.height() / 2);
    const auto border = [&](const Piece &a, const Piece &b, int leftmost, int rightmost) {
        if (sameGround(a, b))
            return (a.right + 1 + b.left + 1) / 2;
        int fromGap = b.left;
        for (int x = a.right + 1; x < b.left; ++x) {
            int first = 0;
            int second = 0;
            for (int y = rows.top(); y <= rows.bottom(); ++y) {
                first += std::abs(at(x, y) - a.ground) <= near ? 1 : 0;
                second += std::abs(at(x, y) - b.ground) <= near ? 1 : 0;
            }
            if (second > first) {
                fromGap = x;
                break;
            }
        }
        const int from = std::max({leftmost, a.left + 1, fromGap - 3 * cell});
        const int to = std::min({rightmost, b.right, fromGap + cell + 3});
        std::vector<int> votes(std::size_t(std::max(0, to - from + 1)));
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            int x = from;
            while (x <= to && std::abs(at(x, y) - a.ground) <= near)
                ++x;
            const int change = x;
            while (x <= to && std::abs(at(x, y) - b.ground) <= near)
                ++x;
            if (x > to && change > from && change <= to)
                ++votes[std::size_t(change - from)];
        }
        const auto most = std::max_element(votes.begin(), votes.end());
        return most == votes.end() || *most == 0 ? fromGap : from + int(most - votes.begin());
    };
    std::vector<std::pair<int, int>> stretches;
    int done = group.box.left();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isLight() == light)
            continue;
        const bool before = i > 0 && apart(pieces[i - 1], pieces[i]);
        const bool after = i + 1 < pieces.size() && apart(pieces[i], pieces[i + 1]);
        if (!(before || i == 0) || !(after || i + 1 == pieces.size()) || (i == 0 && i + 1 == pieces.size()))
            continue;
        const int from = i > 0 ? border(pieces[i - 1], pieces[i], done + 1, pieces[i].right) : group.box.left();
        const int to = i + 1 < pieces.size()
            ? border(pieces[i], pieces[i + 1], from + 1, i + 2 < pieces.size() ? pieces[i + 2].left - 1 : INT_MAX) - 1
            : group.box.right();
        if (!stretches.empty() && stretches.back().second + 1 >= from)
            stretches.back().second = to;
        else
            stretches.emplace_back(from, to);
        done = to;
    }
    return stretches;
}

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
        return standOutGray(flattened);
    }
    return standOutGray(image);
}

std::vector<TextLineFinder::Line> TextLineFinder::findLines(
    const QImage &gray, QImage *withoutRules, std::vector<QRect> *dividers)
{
    if (dividers)
        dividers->clear();
    if (gray.isNull() || gray.format() != QImage::Format_Grayscale8)
        return {};
    Ink ink = findInk(gray);
    std::vector<Glyph> glyphs = glyphsOf(ink);
    int typical = medianHeight(glyphs);
    if (typical == 0)
        return {};
    const TextRules rules(gray, typical);
    // Whether a rule down parts two boxes side by side on the rows they
    // share.
    const auto parted = [&rules](const QRect &a, const QRect &b) {
        const int top = std::max(a.top(), b.top());
        const int bottom = std::min(a.bottom(), b.bottom());
        const int from = std::min(a.right(), b.right());
        const int to = std::max(a.left(), b.left());
        return std::any_of(rules.dividers().begin(), rules.dividers().end(), [&](const QRect &divider) {
            return divider.left() > from && divider.right() < to && divider.top() <= top && divider.bottom() >= bottom;
        });
    };
    if (dividers)
        *dividers = rules.dividers();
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
            if (gap > widestGap(line, g->box, typical) || !comparableHeights(line, g->box, typical)
                || parted(line, g->box))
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
            if (parted(line, g->box))
                continue;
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
            if (sameLine(groups[i].box, groups[j].box, typical) && !parted(groups[i].box, groups[j].box)) {
                groups[i].add(groups[j]);
                groups.erase(groups.begin() + std::ptrdiff_t(j));
                j = i + 1;
            } else {
                ++j;
            }
        }
    }

    std::vector<Line> lines;
    for (const Group &whole : groups) {
        for (const Group &group : partedAtLeaders(whole, typical)) {
            // A speck, a dot or a dash alone, and the strip of a dark button
            // between a light page and its light text, say nothing; marks in
            // a row ("...", "==") do.
            if (group.box.height() * 5 <= typical * 2 && group.glyphs() < 2)
                continue;
            lines.push_back({group.box, group.lightOnDark(), group.baseline(),
                group.hasLetters() ? QString() : signsOf(group.marks, letterWidth), otherKindOf(group, gray)});
        }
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

    // The line's columns in stretches of one kind, each with its own
    // background (one stretch unless it holds stretches of the other kind
    // and is to come back dark on light).
    struct Stretch {
        int from; // columns of the picture
        int to;
        bool light;
        uchar background = 0;
    };
    std::vector<Stretch> stretches;
    const bool mixed = darkOnLight && !line.otherKind.empty();
    if (mixed) {
        int from = area.left();
        for (const auto &[first, last] : line.otherKind) {
            const int a = std::max(first, area.left());
            const int b = std::min(last, area.right());
            if (a > b)
                continue;
            if (a > from)
                stretches.push_back({from, a - 1, line.lightOnDark});
            // A stretch that ends the line takes the margin beyond it.
            stretches.push_back(
                {a == line.box.left() ? area.left() : a, b == line.box.right() ? area.right() : b, !line.lightOnDark});
            from = stretches.back().to + 1;
        }
        if (from <= area.right())
            stretches.push_back({from, area.right(), line.lightOnDark});
    } else if (darkOnLight) {
        // A line of one kind may stand on two panels side by side: line
        // numbers in an editor's dark gutter right before its code on a
        // lighter page. Brought to one background, the gutter would stand
        // as a box of another grey around the numbers right before the
        // code, their ink faint against the page's grey, and the reader
        // leaves such a piece out. Each run of columns on a panel of its
        // own is a stretch with its own background: a column's panel is
        // the grey that all the area's rows beyond the line's box hold
        // there (not a wave under a word nor what reaches in from the
        // lines beside), and a run narrower than the line is high goes
        // with the one before it.
        std::vector<int> panel(std::size_t(area.width()), -1);
        std::vector<const uchar *> beyond;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (y < line.box.top() || y > line.box.bottom())
                beyond.push_back(gray.constScanLine(y));
        }
        for (int x = area.left(); beyond.size() >= 2 && x <= area.right(); ++x) {
            if (std::all_of(beyond.begin(), beyond.end(), [&](const uchar *row) { return row[x] == beyond[0][x]; }))
                panel[std::size_t(x - area.left())] = beyond[0][x];
        }
        // (A column with no panel of its own stands on the one before it.)
        const auto firstKnown = std::find_if(panel.begin(), panel.end(), [](int value) { return value >= 0; });
        std::vector<Stretch> runs;
        int known = firstKnown == panel.end() ? -1 : *firstKnown;
        for (int x = area.left(); known >= 0 && x <= area.right(); ++x) {
            if (const int value = panel[std::size_t(x - area.left())]; value >= 0)
                known = value;
            if (runs.empty() || std::abs(int(runs.back().background) - known) > inkContrast / 2)
                runs.push_back({x, x, line.lightOnDark, uchar(known)});
            else
                runs.back().to = x;
        }
        for (std::size_t i = 1; i < runs.size();) {
            if (runs[i].to - runs[i].from + 1 < line.box.height()
                || std::abs(int(runs[i].background) - int(runs[i - 1].background)) <= inkContrast / 2) {
                runs[i - 1].to = runs[i].to;
                runs.erase(runs.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        if (runs.size() > 1 && runs[0].to - runs[0].from + 1 < line.box.height()) {
            runs[1].from = runs[0].from;
            runs.erase(runs.begin());
        }
        // Only a panel farther from the ink than the line's background (a
        // gutter darker than the page under light text) leaves its ink
        // faint against that background.
        const int lineGround = medianGray(gray, area);
        const bool fainter = std::any_of(runs.begin(), runs.end(), [&](const Stretch &run) {
            return line.lightOnDark ? run.background + inkContrast / 2 < lineGround
                                    : run.background > lineGround + inkContrast / 2;
        });
        if (runs.size() > 1 && fainter)
            stretches = runs;
        else
            stretches.push_back({area.left(), area.right(), line.lightOnDark});
    } else {
        stretches.push_back({area.left(), area.right(), line.lightOnDark});
    }
    const bool onPanels = !mixed && stretches.size() > 1;
    // (A stretch's background is taken across the line's own rows: beyond
    // a coloured band, what lies above and below it is another's. Panels
    // side by side have theirs.)
    const QRect backgroundRows = mixed ? line.box.intersected(area) : area;
    for (Stretch &stretch : stretches) {
        if (!onPanels)
            stretch.background = medianGray(gray,
                QRect(stretch.from, backgroundRows.top(), stretch.to - stretch.from + 1, backgroundRows.height()));
    }
    std::vector<uchar> background(std::size_t(area.width()));
    for (const Stretch &stretch : stretches)
        std::fill(background.begin() + (stretch.from - area.left()),
            background.begin() + (stretch.to - area.left() + 1), stretch.background);

    // The line reader scales a line to the height of its network from the
    // glyphs' box and a few pixels above and below, cut off where the
    // picture ends: a tight picture blows the glyphs up, and the network then
    // runs over half as many more columns for the same text. A flat band of
    // the line's background above and below keeps them at the size it reads
    // best at. (Sideways, more room only makes it see marks before the first
    // letter.)
    const int border = (body.height() + 1) / 2;
    QImage image(area.size() + QSize(0, 2 * border), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        if (y < border || y >= border + area.height())
            std::copy(background.begin(), background.end(), image.scanLine(y));
        else
            std::copy_n(gray.constScanLine(area.top() + y - border) + area.left(), area.width(), image.scanLine(y));
    }

    // Where the line holds stretches of both kinds, a row or a column of a
    // stretch plain in another grey than its background across the whole
    // stretch is the end of its band (the page beyond a coloured band's
    // edge, as light as the band's letters), no stroke: it is the band's
    // background, before the margin is painted over and leaves it only in
    // part.
    const auto plainRow = [](const uchar *row, int width, uchar ground) {
        return row[0] != ground && std::all_of(row, row + width, [&](uchar v) { return v == row[0]; });
    };
    if (mixed || onPanels) {
        for (const Stretch &stretch : stretches) {
            const int from = stretch.from - area.left();
            const int width = stretch.to - stretch.from + 1;
            std::vector<int> rows;
            for (int y = border; y < border + area.height(); ++y) {
                if (plainRow(image.constScanLine(y) + from, width, stretch.background))
                    rows.push_back(y);
            }
            std::vector<int> columns;
            for (int x = from; x < from + width; ++x) {
                const uchar first = image.constScanLine(border)[x];
                bool plain = first != stretch.background;
                for (int y = border + 1; plain && y < border + area.height(); ++y)
                    plain = image.constScanLine(y)[x] == first;
                if (plain)
                    columns.push_back(x);
            }
            for (const int y : rows)
                std::fill_n(image.scanLine(y) + from, width, stretch.background);
            for (const int x : columns) {
                for (int y = border; y < border + area.height(); ++y)
                    image.scanLine(y)[x] = stretch.background;
            }
        }
    }

    // The margin is the line's background: what else lies in it (other
    // lines, the end of a coloured band, the edge of a panel, a rule) is
    // painted over, all but a pixel around the glyphs for their smoothed
    // edges.
    QRegion others(area);
    others -= line.box.adjusted(-1, -1, 1, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != index && lines[i].box.intersects(area))
            others += lines[i].box.intersected(area);
    }
    others -= line.box;
    for (const QRect &r : others) {
        const QRect local = r.translated(QPoint(0, border) - area.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y)
            std::copy_n(background.begin() + local.left(), local.width(), image.scanLine(y) + local.left());
    }

    if (!mixed && !onPanels) {
        if (darkOnLight && line.lightOnDark)
            image.invertPixels();
        return image;
    }
    // Each stretch dark on light, its background made white: the line is
    // read as one, on one background. A row of a stretch plain in another
    // grey is the edge of its band (a coloured band a row shorter than the
    // glyphs beside it), no stroke.
    for (const Stretch &stretch : stretches) {
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y) + (stretch.from - area.left());
            const int width = stretch.to - stretch.from + 1;
            if (plainRow(row, width, stretch.background))
                std::fill_n(row, width, stretch.background);
        }
        const int ground = stretch.light ? 255 - stretch.background : stretch.background;
        std::array<uchar, 256> levels {};
        for (int v = 0; v < 256; ++v) {
            const int level = stretch.light ? 255 - v : v;
            // (A background too dark to hold dark ink is left as it is.)
            levels[std::size_t(v)] = ground <= inkContrast ? uchar(level)
                : level >= ground                          ? uchar(255)
                                                           : uchar(255 - (ground - level) * 255 / ground);
        }
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = stretch.from - area.left(); x <= stretch.to - area.left(); ++x)
                row[x] = levels[row[x]];
        }
    }
    return image;
}

} // namespace framelark
