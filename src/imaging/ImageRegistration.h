#pragma once

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

namespace framelark {

// How the content of one screen area moved between two pictures of it.
struct VerticalAlignment {
    // Rows the content moved up: row y of the later picture shows what row
    // y + offset of the earlier one showed. Negative when it moved down.
    int offset = 0;
    // Rows at the top and at the bottom that stayed where they were (a fixed
    // header or footer), or changed where they were (a prompt, a status
    // line). Both 0 when nothing moved.
    int fixedTop = 0;
    int fixedBottom = 0;
    // Columns at the left and at the right that did not move with the
    // content (a sidebar, a scroll bar). Both 0 when nothing moved.
    int fixedLeft = 0;
    int fixedRight = 0;

    bool operator==(const VerticalAlignment &) const = default;
};

// One way the later picture fits onto the earlier one: every shared row of
// the part that scrolls is the same in both.
struct Placement {
    VerticalAlignment alignment;
    // The shared rows show enough content to prove the placement; rows that
    // show nothing (blank, a flat colour) fit at any offset and prove none.
    bool proven = false;
    // The shared rows hold rows the earlier picture shows only once: where
    // the content repeats, such a placement stands out from the others.
    bool distinct = false;
    // The shared rows show as much as a proven placement's, whether or not
    // they are rows shown once: lines that repeat by the move, not a blank
    // band that fits at any move.
    bool showsContent = false;

    bool operator==(const Placement &) const = default;
};

// Every placement of `later` on `earlier` (two pictures of the same size),
// by offset; empty when none fits. Several proven ones mean the content
// repeats (identical table rows, a template's sections) and the pictures
// alone cannot tell which is true. A picture that differs from the earlier
// one only in a small spot (a caret, a spinner) fits at 0 alone.
// `blinking`: columns where a spot is known to change by itself (a caret
// that blinks), left out of the comparison in every row, since the spot
// may stand over any row of the content; none when empty.
std::vector<Placement> placeVertically(const QImage &earlier, const QImage &later, QRect blinking = {});

// A caret or a spinner is at most this many pixels tall and wide.
constexpr int blinkingSpotSize = 48;
// Whether `area` is a spot of that size (and not empty).
inline bool isSpot(QRect area)
{
    return !area.isEmpty() && area.width() <= blinkingSpotSize && area.height() <= blinkingSpotSize;
}

// The smallest rectangle holding every pixel that differs between two
// pictures of the same size and format; empty when none does.
QRect differingArea(const QImage &earlier, const QImage &later);

// Whether what differs in `area` (see differingArea) changed where it stands,
// as a thumb lit under the pointer does, and did not move along its column,
// as a thumb moved along its track does: no shift of the earlier picture's
// rows of `area` up or down by less than its height shows the later one's.
bool changedWhereItStands(const QImage &earlier, const QImage &later, QRect area);

// The placement the pictures alone tell: the one proven placement, or of
// several proven ones, the one distinct one. None when there is no such one.
std::optional<VerticalAlignment> chooseAlone(const std::vector<Placement> &placements);

// Finds how far the content of `later` moved against `earlier`: the
// placement chooseAlone() picks. What stays in place is left out of the
// comparison: rows at the top and the bottom (sticky headers and footers,
// and a few rows that change where they are: a prompt, a status line, a
// shadow on the content), columns at the sides (sidebars, also one that
// moved by less than the content: it scrolled, then stuck) and a scroll bar
// at the edge of the moving part. Exact rows are matched by hashes, and
// every column of the moving part must agree; pictures that carry noise are
// compared by brightness. None when the pictures share no content (the
// content scrolled further than a picture's height), show nothing or repeat
// too much to tell offsets apart, or differ in size: never a guess.
std::optional<VerticalAlignment> alignVertically(const QImage &earlier, const QImage &later);

} // namespace framelark
