#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

namespace framelark {

// Finds the lines of text in a screenshot, and cuts each out as a picture a
// line reader takes well.
//
// Screenshots hold straight, rendered text on flat backgrounds, often in
// columns whose baselines do not line up (a sidebar beside a page) and in
// both light and dark themes. A document layout analysis takes chance
// alignments of words there for column edges and cuts lines in the middle of
// a word. This works from the glyphs instead: thin strokes that stand out
// from what surrounds them (dark on light or light on dark, whatever panel
// they sit on), grouped side by side into lines as long as the gap to the
// next glyph stays under about two line heights.
class TextLineFinder
{
public:
    struct Line {
        // The glyphs' bounding box, in the picture's pixels.
        QRect box;
        // Light glyphs on a darker background.
        bool lightOnDark = false;
        // The row of pixels its letters stand on.
        int baseline = 0;
        // A line of marks alone (no letter): what they say ("...", "=="),
        // which a line reader cannot tell from specks. Empty for lines with
        // letters.
        QString signs;
        // Stretches of the line whose glyphs are of the other kind, each on
        // a background of its own (a terminal's key bar: light key names on
        // black between dark labels on a coloured band) or a word apart on
        // one (a yellow word after a dark label on that band), as the first
        // and last column of each, left to right; each reaches as far as its
        // background does, halfway into the gap to a word on the same one,
        // and to the line's end where it ends the line.
        std::vector<std::pair<int, int>> otherKind;

        bool operator==(const Line &) const = default;
    };

    // The lines of an 8-bit grey picture, top to bottom, then left to right.
    // With `withoutRules`, it is set to the picture with the rules found in it
    // (a table's grid, a code block's frame, a window's border) painted over
    // with what lies beside them: what lines are best cut from. It may be
    // `gray` itself. No line runs across a rule down that parts what lies on
    // its two sides (a terminal's border between two panes); with
    // `dividers`, it is set to the boxes of those rules.
    static std::vector<Line> findLines(
        const QImage &gray, QImage *withoutRules = nullptr, std::vector<QRect> *dividers = nullptr);

    // Line `index` of `lines` (as found in `gray`) with a margin of its own
    // background around it; what other lines reach into that margin is
    // painted over. With `darkOnLight`, a light-on-dark line comes back
    // inverted; a line with stretches of the other kind, or standing on
    // panels side by side one of which leaves its ink faint against the
    // line's background (numbers in a dark gutter before a lighter page),
    // comes back dark on white in each stretch or panel. Half a line height
    // of plain background is added above and below. An 8-bit grey picture,
    // glyphs at their size in the original; `left` (when given) is set to
    // the column of `gray` its first column shows. A line less tall than `leastHeight` ("<=" alone in a table's
    // cell) is cut that tall, standing on its baseline as within a line of
    // text: a line reader sizes what it reads by the line's height.
    static QImage lineImage(const QImage &gray, const std::vector<Line> &lines, std::size_t index, bool darkOnLight,
        int *left = nullptr, int leastHeight = 0);

    // The grey picture a colour one is read from.
    static QImage grayImage(const QImage &image);
};

} // namespace framelark
