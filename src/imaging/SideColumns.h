#pragma once

#include "imaging/ImageRegistration.h"
#include "imaging/RegistrationPair.h"

#include <optional>
#include <utility>
#include <vector>

namespace framelark::registration {

// The columns outside the blocks compared, [coreLeft, coreRight), as the
// window's own (a sidebar, a scroll bar, which the picture keeps once) or
// the page's (a margin, a line's end). From the core outwards, the first
// column that is the window's and all beyond it are.
class SideColumns
{
public:
    // `changedRows`: the rows where the pictures differ.
    SideColumns(const Pair &pair, Band changedRows, int coreLeft, int coreRight)
        : m_pair(pair)
        , m_changedRows(changedRows)
        , m_coreLeft(coreLeft)
        , m_coreRight(coreRight)
    { }

    // fixedLeft and fixedRight at `alignment`'s offset; the rows `skipped`
    // (in order) stayed where they were in the window and are no content.
    std::pair<int, int> fixedAt(const VerticalAlignment &alignment, const std::vector<int> &skipped);

private:
    // Per column, over some rows but the skipped ones: whether it is one
    // colour throughout, and whether it is the same in both pictures (-1
    // where not looked at yet).
    struct Looks {
        Band rows;
        std::vector<int> skipped;
        std::vector<signed char> uniform;
        std::vector<signed char> still;
    };

    Looks &looksOver(Band rows, const std::vector<int> &skipped);

    // Looks at the columns of one side of the core, [from, to), row by row.
    void look(Looks &looks, int from, int to) const;

    void look(Looks &looks, int x) const;

    // A column is the page's where it is one colour throughout, or follows
    // the content where the two pictures share rows and shows something
    // there, or changed but not as a scroll bar's thumb does. Where it
    // differs there, or stayed while the page moved (a sidebar), or shows
    // a thumb that went the other way, it is not.
    //
    // A cursor standing in the window while the page moved under it (an
    // editor's block on a line's first cell) differs from the rows that
    // moved there in a spot alone, no taller than a caret, that stayed
    // where it was. A column that follows the content but there and shows
    // something else is the page's (`cursorOverPage`); one that shows
    // nothing else (`cursorOnly`, the cell's edge) is the page's where a
    // column of the first kind lies beyond it within a caret's width.
    enum class Kind { page, cursorOverPage, cursorOnly, window };
    Kind kindOf(int x, Looks &looks, const Band &shared, int d, const std::vector<int> &skipped) const;
    // The column next to `edge` going by `step` (-1: left, 1: right) that
    // is the first of the window's, from `edge` on.
    int sideFrom(int edge, int step, Looks &looks, const Band &shared, int d, const std::vector<int> &skipped) const;

    // Whether the column shows in each picture, in the rows that changed,
    // what a scroll bar shows: on one background colour (its track), at most
    // a few stretches of other colours (arrows at its ends), one of them as
    // tall as a thumb and as tall in both pictures; and the thumb went the
    // other way than the content moved by `d`, by about the share of `d` that
    // its height is of the track: a thumb goes down when the content goes
    // up. A column of text shows a short stretch for each line it crosses,
    // and a column through cards one for each card, which goes where the
    // content goes.
    bool thumbLike(int x, int d) const;

    // Where column `x` shows a thumb in each picture, as thumbLike() sees it.
    struct Thumbs {
        int earlierTop = 0;
        int laterTop = 0;
        int height = 0;
    };
    const std::optional<Thumbs> &thumbsOf(int x) const;

    std::optional<Thumbs> findThumbs(int x) const;

    const Pair &m_pair;
    Band m_changedRows;
    int m_coreLeft;
    int m_coreRight;
    std::vector<Looks> m_looks;
    mutable std::vector<std::optional<std::optional<Thumbs>>> m_thumbs;
};

} // namespace framelark::registration
