#pragma once

#include <QImage>

#include <optional>

namespace framelark {

// How the content of one screen area moved between two pictures of it.
struct VerticalAlignment {
    // Rows the content moved up: row y of the later picture shows what row
    // y + offset of the earlier one showed. Negative when it moved down.
    int offset = 0;
    // Rows at the top and at the bottom that stayed where they were (a fixed
    // header or footer). Both 0 when nothing moved.
    int fixedTop = 0;
    int fixedBottom = 0;

    bool operator==(const VerticalAlignment &) const = default;
};

// Finds how far the content of `later` moved against `earlier`: two pictures
// of the same size in a 32-bit format (RGB32 or ARGB32). Bands that stay in
// place are left out of the comparison: rows at the top and the bottom
// (sticky headers and footers) and columns at the sides (sidebars); a column
// group that agrees with neither (a scroll bar) is outvoted. Only rows that
// show something count for an offset: blank rows and the gaps between lines
// match at every offset and prove none. Exact rows are matched by hashes;
// pictures that carry noise are compared by brightness. None when the
// pictures share no content (the content scrolled further than a picture's
// height), show nothing to tell offsets apart, or differ in size: never a
// guess.
std::optional<VerticalAlignment> alignVertically(const QImage &earlier, const QImage &later);

} // namespace framelark
