#pragma once

#include <QImage>
#include <QRect>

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

        bool operator==(const Line &) const = default;
    };

    // The lines of an 8-bit grey picture, top to bottom, then left to right.
    static std::vector<Line> findLines(const QImage &gray);

    // Line `index` of `lines` (as found in `gray`) with a margin of its own
    // background around it; what other lines reach into that margin is
    // painted over. With `darkOnLight`, a light-on-dark line comes back
    // inverted. Half a line height of plain background is added above and
    // below. An 8-bit grey picture, glyphs at their size in the original;
    // `left` (when given) is set to the column of `gray` its first column
    // shows.
    static QImage lineImage(const QImage &gray, const std::vector<Line> &lines, std::size_t index, bool darkOnLight,
        int *left = nullptr);

    // The grey picture a colour one is read from.
    static QImage grayImage(const QImage &image);
};

} // namespace framelark
