#pragma once

#include <QImage>
#include <QRect>

namespace framelark {

// How far a cover laid over a line of text may reach into the page around
// it: a cover that hugs the ink tells how long the hidden text is, one that
// reaches a random way into the blank page around it does not.
namespace LineCover {

// How far each side of a cover is to move outward, in pixels.
struct Reach {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// `line` (a box in `picture`'s pixels that holds the line's ink) with each
// side moved outward by `reach`, first left and right across the line's
// rows, then up and down across the widened box's columns; a side stops
// `gap` pixels short of any other ink it meets (a pixel that stands out from
// the page around the line), and at the picture's edge. Never smaller than
// `line` cut to the picture.
QRect grown(const QImage &picture, QRect line, Reach reach, int gap);

} // namespace LineCover

} // namespace framelark
