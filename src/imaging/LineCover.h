#pragma once

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

namespace framelark {

// How far a cover laid over a line of text reaches into the page around it.
// A cover that hugs the ink tells what the hidden text is made of: its
// width how long the text is, its height whether letters rise above the
// capitals or drop below the line. A cover whose rows follow the line's
// size alone, and whose sides run to the next thing on the page or a random
// way into the blank page around it, tells neither.
namespace LineCover {

// Where the letters of a line stand, from its glyphs: what every line of
// one font and size shares, whatever its letters.
struct Letters {
    // The row the letters stand on: the lowest row of a letter that does
    // not drop below the line.
    int baseline = 0;
    // How many rows the small letters (a, x, o) rise above the baseline, or
    // the capitals and digits on a line that has none.
    int xHeight = 0;

    bool operator==(const Letters &) const = default;
};

// `line` (a box in `picture`'s pixels around a line's glyphs, as a reader
// reports it) grown to hold the ink that touches the ink on its edge and
// stays shorter than `most` pixels each way, and `margin` pixels beyond it for
// the smoothed edges: the tail of a comma, the hook of a j or the foot of a
// bracket that reach out of the box a reader reports for the line. Ink that
// runs on farther (a border, a rule, a field around the line) stays out.
QRect withItsInk(const QImage &picture, QRect line, int most, int margin);

// The letters of the line whose glyphs `line` (a box in `picture`'s
// pixels) holds; none when no glyph stands on a line there (a box on blank
// page, a picture, a lone mark).
std::optional<Letters> lettersOf(const QImage &picture, QRect line);

// How far each side of a cover is to move outward, in pixels.
struct Reach {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The rows a cover of a line of `letters` takes, whatever its letters: from
// far enough above the baseline for capitals, ascenders and the accents
// over small letters, to far enough below it for descenders, commas and
// brackets, and `margin` pixels more for the smoothed edges of the glyphs;
// where other ink lies above or below (the lines of a paragraph, a table's
// rows, a border), up to its smoothed edge, nearer or farther. Other
// ink is looked for along the whole row, up to the next thing on it, so
// that how long the line is changes nothing. Never short of the line's own
// ink: the glyphs that stand on its baseline within `line`'s columns (all
// of each, also what sticks out of `line`), the dots and accents above
// them, and a rule or wave drawn under them; never over the ink of other
// lines, though `line` (a reader's box, padded) may take in some of it. The
// columns are `line`'s, and those of the glyph ends beyond it with
// `margin` more. Where that band lies within `least`'s top rows above the
// baseline and its bottom rows below it, the rows run that far instead, and
// other ink is looked for no farther (and `gap` beyond): a line of capitals and digits, whose
// small letters' height is a guess, then takes the rows any line of its
// font and size does (its left and right are not used).
QRect rows(const QImage &picture, QRect line, Letters letters, int margin, int gap, Reach least = {});

// How far the left and right sides of `line` can move before they come
// `gap` pixels short of other ink across `line`'s rows, or meet the
// picture's edge: none for a side that meets neither within `far` pixels.
struct Walls {
    std::optional<int> left;
    std::optional<int> right;

    bool operator==(const Walls &) const = default;
};
Walls walls(const QImage &picture, QRect line, int far, int gap);

// `line` (a box in `picture`'s pixels that holds the line's ink) grown:
// first its left and right sides, each to its wall (see walls()) when that
// lies within `fill` pixels, else by `reach`; then its top and bottom by
// `reach` across the widened box's columns. A side that reaches stops `gap`
// pixels short of any other ink it meets (a pixel that stands out from the
// page around the line), and at the picture's edge. Never smaller than
// `line` cut to the picture.
QRect grown(const QImage &picture, QRect line, Reach reach, int fill, int gap);

// The columns of `line` (a box in `picture`'s pixels around a line's glyphs,
// as a reader reports it) in which ink of one colour runs unbroken from
// `reach` rows above the box to `reach` rows below it, or to the picture's
// edge, with none of the line's ink in the column after it: a rule or a
// border that parts the line, such as the grid between the cells of a
// table's row, whose next cell's text starts a little way in. The glyphs of
// the line stay within its box, and a line above or below leaves blank rows
// between. A rule that the line's text (or a wave under it) is drawn over,
// or that its next letter stands right beside, is text running on across an
// empty cell's border, and parts nothing.
std::vector<int> crossings(const QImage &picture, QRect line, int reach);

// The columns of the marks in `line` (a box in `picture`'s pixels around a
// line's glyphs) that a sheet draws where it cuts a cell's text short: a
// small solid triangle, drawn without smoothing, its upright side one colour
// and each column on from it a pixel shorter at both ends, to a point right
// beside the cell's edge. It points past the cut: right for text running
// out of the cell's right side, left for text set to its right. What lies
// beyond the point is the next cell's, however near it stands (in cells
// with a dark fill a sheet draws no grid, and the next cell's text starts
// two or three pixels on). Each mark's columns, from its upright side to its
// point, in order.
std::vector<int> cutMarks(const QImage &picture, QRect line);

// `line` (a box in `picture`'s pixels over some of the glyphs of one word
// standing on `letters`) widened left and right to the ends of that word:
// each side moves outward over the glyphs beside it, across blanks
// narrower than `blank` columns (the blanks between the letters of a word,
// beside its dots and its "@") in the rows from the small letters' tops
// down to `lowest` (an underscore, a spelling checker's wave), and stops at
// a rule that crosses the line (a border between cells), at the mark of a
// cell's cut text (see cutMarks()) and at the picture's edge. The rows are
// `line`'s.
QRect alongItsWord(const QImage &picture, QRect line, Letters letters, int blank, int lowest);

// The row of a rule right under `cover` (a box in `picture`'s pixels), within
// `most` rows of its bottom: a row of ink all across the cover's columns,
// such as the border under a cell of a table. None where no row there is.
std::optional<int> ruleUnder(const QImage &picture, QRect cover, int most);

} // namespace LineCover

} // namespace framelark
