#pragma once

// Placing one picture on another by rows that match exactly: each row of
// each column block hashed once, the blocks that stayed where they were told
// from the ones that move, and the offsets at which whole rows agree.

#include "imaging/RegistrationPair.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace framelark::registration {

// What may differ between the rows two pictures share at an offset.
enum class Leeway {
    // Nothing: every shared row matches.
    none,
    // A few rows at the band's edges that changed in place (a prompt, a
    // shadow), and a few that stayed where they were in the window.
    changingRows,
    // Rows at the band's edges however many, for pictures whose content is
    // the same or repeats: what stays (a header, a footer) matches at no
    // offset but none, and is never placed.
    edges,
    // What changingRows lets differ, and a few rows of content a row above
    // or below where the move puts them: a program that places its lines
    // one by one rounds some of them the other way after a move.
    displacedRows,
};

class ExactMatcher
{
public:
    // `findStill`: leave out the blocks that stayed where they were; never
    // for two pictures that are the same, where every block stayed.
    ExactMatcher(const Pair &pair, bool findStill);

    int blocks() const { return m_blocks; }
    int minContentRows() const { return registration::minContentRows; }
    bool isStill(int k) const { return m_still[size_t(k)]; }
    bool same(int earlierRow, int laterRow, int k) const
    {
        return m_earlier[index(earlierRow, k)] == m_later[index(laterRow, k)];
    }
    bool earlierShows(int y, int k) const { return shows(m_earlier[index(y, k)], k); }
    bool laterShows(int y, int k) const { return shows(m_later[index(y, k)], k); }
    // Whether the row shows something with a shape of its own in block `k`:
    // a row of one colour (a page break's grey, a band's, a rule) lines up
    // with every other row of that colour, so only its height could prove
    // an offset, and a viewer's page breaks all look alike.
    bool earlierDetailed(int y, int k) const { return earlierShows(y, k) && !m_earlierFlat[index(y, k)]; }
    bool laterDetailed(int y, int k) const { return laterShows(y, k) && !m_laterFlat[index(y, k)]; }
    // Whether the row, in an outermost block of the pair's, shows something
    // that differs from a row next to it by a shade at most: the
    // shadow beside a viewer's page, fading a shade a row towards the page's
    // corners, the same at every page. Such rows tell the rows around one
    // page break from each other, never one page break from the next.
    bool earlierFaint(int y, int k) const { return m_earlierFaint[index(y, k)] != 0; }
    bool laterFaint(int y, int k) const { return m_laterFaint[index(y, k)] != 0; }

    // The blocks that move: every block but the still ones.
    std::vector<bool> moving() const;

    // Rows at the top and the bottom that stayed where they were in every
    // block that moves.
    std::pair<int, int> bands() const;

    // An offset at which the shared rows of the band are the same in the
    // blocks compared, but for a few rows at either edge of the band that
    // changed without moving, with the shared rows that show something of
    // a shape of their own (see earlierDetailed()).
    struct Fit {
        int offset = 0;
        int contentRows = 0;
        // Shared rows with content that each picture shows once.
        int distinctRows = 0;
        // Rows at the top and the bottom of the band that changed in place
        // (a prompt, a status line, a shadow cast on the content, a focus
        // ring on the top line).
        int changingTop = 0;
        int changingBottom = 0;
        // Later rows between them that differ but stayed where they were in
        // the window, in order.
        std::vector<int> stayed;
    };
    // Every such offset for the blocks in `used`, with what `leeway` lets
    // differ.
    std::vector<Fit> fits(const Band &band, const std::vector<bool> &used, Leeway leeway = Leeway::none) const;

    // The fixed bands less the rows next to the moving part that show
    // nothing in either picture.
    std::pair<int, int> contentBands(int top, int bottom) const;

    bool anyMoving() const
    {
        return std::find(m_still.begin(), m_still.end(), false) != m_still.end();
    }

    // Blocks whose rows follow the content at `offset`; none agree when too
    // few rows are shared.
    std::vector<bool> agreeingBlocks(const Band &band, int offset) const;

    // Whether later row `y` differs from earlier row `y + offset`, in the
    // blocks in `used`, only where one of the pictures shows a mark that
    // stayed where it was in the window (a dotted ring around the line at
    // the top, drawn over one line in one picture and another in the other).
    // A mark is a pixel of another colour than most of the row it is
    // compared with, where the other picture has it too.
    bool marksStayed(int y, int offset, const std::vector<bool> &used) const;

    // Whether block `k` follows the content at `offset` in the rows of `band`
    // the pictures share there (a row that stayed where it was in the
    // window, in either picture, may differ).
    bool followsAt(int k, const Band &band, int offset) const;

    // The offsets block `k` fits at alone, each with enough content to prove
    // it: a sidebar that moved by its own measure (it scrolled with the page,
    // then stuck) fits at that.
    std::vector<int> offsetsOf(int k, const Band &band) const;

private:
    // The colour most of a row's pixels have in the blocks, once looked at.
    quint32 mostOf(bool earlier, int y) const;

    // Rows that changed in place lie within this many rows of the band's
    // edge, and this many matching rows in a row end them.
    static constexpr int changingEdge = maxChangingRows;
    static constexpr int quietRows = 4;
    // Rows displaced by a row are at most one in this many of those
    // compared: at an offset a row off the true one, most rows are.
    static constexpr int displacedShare = 8;

    size_t index(int y, int k) const { return size_t(y) * size_t(m_blocks) + size_t(k); }
    bool shows(quint64 hash, int k) const
    {
        return !m_still[size_t(k)] && (!m_hasBackground[size_t(k)] || hash != m_background[size_t(k)]);
    }

    // Each block's background: the row of it seen most often in the two
    // pictures (blank, on a page of text), among every fourth row.
    void findBackgrounds();
    // Which rows of each block that are no background are one colour.
    void findFlatRows();
    // Which rows of the outermost blocks are faint (see earlierFaint()).
    void findFaintRows();

    const Pair &m_pair;
    int m_blocks;
    std::vector<quint64> m_earlier;
    std::vector<quint64> m_later;
    std::vector<quint64> m_background;
    std::vector<bool> m_hasBackground;
    std::vector<bool> m_still;
    std::vector<char> m_earlierFlat;
    std::vector<char> m_laterFlat;
    std::vector<char> m_earlierFaint;
    std::vector<char> m_laterFaint;
    mutable std::vector<std::optional<quint32>> m_earlierMost;
    mutable std::vector<std::optional<quint32>> m_laterMost;
};

} // namespace framelark::registration
