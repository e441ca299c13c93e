#include "imaging/LineCover.h"

#include "imaging/LineCoverInk.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace framelark::LineCover {

using namespace detail;

namespace {

// How far a side at `from` can move by `step` (one pixel out, -1 or +1)
// before it comes `gap` short of ink or meets `limit` (the picture's last
// row or column that way), looking `far` pixels out: none when it meets
// neither.
template<typename HasInk>
std::optional<int> room(int from, int step, int far, int limit, int gap, HasInk &&hasInk)
{
    for (int i = 1; i <= far + gap; ++i) {
        const int next = from + step * i;
        if ((step > 0 && next > limit) || (step < 0 && next < limit))
            return i - 1 <= far ? std::optional(i - 1) : std::nullopt;
        if (hasInk(next))
            return std::max(i - 1 - gap, 0);
    }
    return std::nullopt;
}

} // namespace

Walls walls(const QImage &picture, QRect line, int far, int gap)
{
    line &= picture.rect();
    if (line.isEmpty() || far <= 0)
        return {};
    const Ink ink(picture, line);
    const auto inkDown = [&](int x) { return ink.inColumn(x, line.top(), line.bottom()); };
    return {room(line.left(), -1, far, 0, gap, inkDown),
        room(line.right(), 1, far, picture.width() - 1, gap, inkDown)};
}

QRect grown(const QImage &picture, QRect line, Reach reach, int fill, int gap)
{
    line &= picture.rect();
    if (line.isEmpty())
        return line;
    const Ink ink(picture, line);
    const Walls near = walls(ink.pixels(), line, fill, gap);
    // A side moved `far` out, or less where it meets ink or the edge.
    const auto reachOut = [&](int from, int step, int far, int limit, auto &&hasInk) {
        far = std::max(far, 0);
        return from + step * room(from, step, far, limit, gap, hasInk).value_or(far);
    };
    const auto inkDown = [&](int x) { return ink.inColumn(x, line.top(), line.bottom()); };
    QRect r = line;
    r.setLeft(near.left ? line.left() - *near.left : reachOut(line.left(), -1, reach.left, 0, inkDown));
    r.setRight(
        near.right ? line.right() + *near.right : reachOut(line.right(), 1, reach.right, picture.width() - 1, inkDown));
    const auto inkAcross = [&](int y) { return ink.inRow(y, r.left(), r.right()); };
    r.setTop(reachOut(line.top(), -1, reach.top, 0, inkAcross));
    r.setBottom(reachOut(line.bottom(), 1, reach.bottom, picture.height() - 1, inkAcross));
    return r;
}

std::vector<int> crossings(const QImage &picture, QRect line, int reach)
{
    line &= picture.rect();
    if (line.isEmpty())
        return {};
    const Ink ink(picture, line);
    const int top = std::max(line.top() - reach, 0);
    const int bottom = std::min(line.bottom() + reach, picture.height() - 1);
    const auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb *>(ink.pixels().constScanLine(y))[x]; };
    // Ink unbroken, and of the rule's own colour all the way: where text
    // runs on over an empty cell's border, or a spelling checker's wave
    // under it, its strokes are drawn over the rule.
    std::vector<bool> rule(std::size_t(line.width()), false);
    for (int x = line.left(); x <= line.right(); ++x) {
        const QRgb own = pixel(x, top);
        int y = top;
        while (y <= bottom && ink.at(x, y) && distance(pixel(x, y), own) <= inkDistance)
            ++y;
        rule[std::size_t(x - line.left())] = y > bottom;
    }
    // The text of the next cell starts a pixel or more in from its border
    // (a glyph's own margin, a cell's padding); a glyph right beside the
    // rule is the line running on across it, its gap between two letters
    // on the rule.
    constexpr int padding = 1;
    std::vector<int> found;
    for (int x = line.left(); x <= line.right(); ++x) {
        if (!rule[std::size_t(x - line.left())])
            continue;
        int end = x;
        while (end < line.right() && rule[std::size_t(end + 1 - line.left())])
            ++end;
        bool across = false;
        for (int after = end + 1; after <= std::min(end + padding, picture.width() - 1) && !across; ++after)
            across = ink.inColumn(after, line.top(), line.bottom());
        for (int at = x; at <= end && !across; ++at)
            found.push_back(at);
        x = end;
    }
    return found;
}

std::vector<int> cutMarks(const QImage &picture, QRect line)
{
    line &= picture.rect();
    if (line.isEmpty())
        return {};
    // A smaller triangle cannot be told from a glyph's end.
    constexpr int leastHeight = 5;
    const Ink ink(picture, line);
    const auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb *>(ink.pixels().constScanLine(y))[x]; };
    // Whether the triangle whose upright side takes rows `top` to `bottom`
    // of column `x` narrows by a row at each end with every column `step`
    // on, to a point, and has no ink beside that point.
    const auto narrowsFrom = [&](int x, int top, int bottom, int step) {
        const int above = std::max(top - 1, 0);
        const int below = std::min(bottom + 1, picture.height() - 1);
        const int columns = (bottom - top) / 2;
        for (int i = 1; i <= columns + 1; ++i) {
            const int at = x + step * i;
            if (at < 0 || at >= picture.width())
                return false;
            const int first = i <= columns ? top + i : below + 1;
            const int last = i <= columns ? bottom - i : above - 1;
            for (int y = above; y <= below; ++y) {
                const bool within = y >= first && y <= last;
                const bool end = y == first || y == last;
                if (ink.at(at, y) != within && (end || !within))
                    return false;
            }
        }
        return true;
    };
    std::vector<int> found;
    for (int x = line.left(); x <= line.right(); ++x) {
        for (int top = line.top(); top <= line.bottom(); ++top) {
            if (!ink.at(x, top))
                continue;
            const QRgb own = pixel(x, top);
            int bottom = top;
            bool oneColour = true;
            while (bottom < line.bottom() && ink.at(x, bottom + 1)) {
                ++bottom;
                oneColour = oneColour && distance(pixel(x, bottom), own) <= edgeDistance;
            }
            const bool runsOn = (top > 0 && ink.at(x, top - 1)) || (bottom + 1 < picture.height() && ink.at(x, bottom + 1));
            if (oneColour && !runsOn && bottom - top + 1 >= leastHeight) {
                for (const int step : {1, -1}) {
                    if (!narrowsFrom(x, top, bottom, step))
                        continue;
                    const int point = x + step * ((bottom - top) / 2);
                    for (int at = std::min(x, point); at <= std::max(x, point); ++at)
                        found.push_back(at);
                }
            }
            top = bottom;
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QRect alongItsWord(const QImage &picture, QRect line, Letters letters, int blank, int lowest)
{
    line &= picture.rect();
    if (line.isEmpty())
        return line;
    const Ink ink(picture, line);
    // The rows of the small letters, and of an underscore or a spelling
    // checker's wave under them.
    const int top = std::clamp(letters.baseline - letters.xHeight + 1, 0, picture.height() - 1);
    const int bottom = std::clamp(lowest, top, picture.height() - 1);
    // A rule runs through the line's rows and beyond them; no glyph does.
    const int ruleTop = std::max(line.top() - 2, 0);
    const int ruleBottom = std::min(line.bottom() + 2, picture.height() - 1);
    const auto rule = [&](int x) {
        for (int y = ruleTop; y <= ruleBottom; ++y)
            if (!ink.at(x, y))
                return false;
        return true;
    };
    const std::vector<int> marks = cutMarks(picture, QRect(0, line.top(), picture.width(), line.height()));
    const auto mark = [&](int x) { return std::binary_search(marks.begin(), marks.end(), x); };
    const auto glyph = [&](int x) { return ink.inColumn(x, top, bottom) && !rule(x) && !mark(x); };
    // The reader's box, padded, may reach over a rule or a mark into the
    // next cell: the word is the one between those around the box's middle.
    int from = line.left();
    int to = line.right();
    for (int x = line.center().x(); x >= line.left(); --x)
        if (rule(x) || mark(x)) {
            from = x + 1;
            break;
        }
    for (int x = line.center().x(); x <= line.right(); ++x)
        if (rule(x) || mark(x)) {
            to = x - 1;
            break;
        }
    int left = from;
    while (left <= to && !glyph(left))
        ++left;
    int right = to;
    while (right >= left && !glyph(right))
        --right;
    if (left > right)
        return line;
    const auto end = [&](int from, int step) {
        int last = from;
        int blankColumns = 0;
        for (int x = from + step; x >= 0 && x < picture.width(); x += step) {
            if (rule(x) || mark(x))
                break;
            if (ink.inColumn(x, top, bottom)) {
                last = x;
                blankColumns = 0;
            } else if (++blankColumns >= blank) {
                break;
            }
        }
        return last;
    };
    return QRect(QPoint(std::min(line.left(), end(left, -1)), line.top()),
        QPoint(std::max(line.right(), end(right, 1)), line.bottom()));
}

std::optional<int> ruleUnder(const QImage &picture, QRect cover, int most)
{
    cover &= picture.rect();
    if (cover.isEmpty())
        return std::nullopt;
    const Ink ink(picture, cover);
    for (int y = cover.bottom() + 1; y <= std::min(cover.bottom() + most, picture.height() - 1); ++y) {
        int x = cover.left();
        while (x <= cover.right() && ink.at(x, y))
            ++x;
        if (x > cover.right())
            return y;
    }
    return std::nullopt;
}

} // namespace framelark::LineCover
