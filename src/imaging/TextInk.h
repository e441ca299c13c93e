#pragma once

// The ink of a screenshot's text: the pixels of thin strokes that stand out
// from what surrounds them, as runs along each row, and the glyphs those runs
// make where they touch.

#include <QImage>
#include <QRect>

#include <vector>

namespace framelark::textlines {

// How far a stroke must stand out to be ink: low enough for grey hint text.
inline constexpr int inkContrast = 32;

// The grey picture of a colour one that ink of any colour stands out in as
// far as it stands apart from its background in colour: each pixel as much
// lighter or darker than its background's grey (lighter when it is lighter)
// as its farthest colour channel lies from the background's. Blue on black
// and yellow on white, close in brightness, stand out as far as black on
// white; a grey picture keeps its greys.
QImage standOutGray(const QImage &image);

// The middle grey of an area of an 8-bit grey picture.
uchar medianGray(const QImage &gray, const QRect &area);

// A run of ink pixels in one row; runs that touch (diagonals included) belong
// to one glyph.
struct Run {
    int y;
    int left;
    int right; // inclusive
    int lighter; // pixels lighter than their background
    int parent;
};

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

// The ink of an 8-bit grey picture.
Ink findInk(const QImage &gray);

// The glyphs of `ink`: its runs that touch, diagonals included. Sets the
// runs' parents.
std::vector<Glyph> glyphsOf(Ink &ink);

} // namespace framelark::textlines
