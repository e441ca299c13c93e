#pragma once

// The rules of a screenshot (a table's grid, a frame, a border), found apart
// from the strokes of its text so that neither is taken for the other.

#include "imaging/TextInk.h"

#include <QImage>
#include <QRect>

#include <utility>
#include <vector>

namespace framelark::textlines {

// A pixel on a thin line: whether the line is darker (-1) or lighter (1)
// than the background beside it, and that background's grey.
struct ThinLine {
    int side = 0;
    int background = 0;
};

// A stretch of a thin line, from `first` to `last`.
struct LineStretch {
    int first = 0;
    int last = 0;
    ThinLine line;
};

// The pixels of rules: lines up to three pixels thick, straight across or
// down, longer than any stroke of a letter (three of the usual glyph
// heights): a table's grid, a code block's frame, a gutter's edge, a
// window's border, an underline. They are found in the picture itself, not
// in the ink: where nothing else stands near them, their ink is not told
// apart from their background, and they come as pieces, which would pass
// for letters.
class TextRules
{
public:
    TextRules(const QImage &gray, int typical);

    bool any() const { return m_any; }

    // The ink less the rules' pixels.
    Ink cut(const Ink &ink) const;

    // Paints each rule's pixels over with the background beside them, all
    // but the edges of bands.
    void erase(QImage &gray) const;

    // The rules down that part what lies on their two sides: a terminal's
    // border between two panes, a line between two panels, with the same
    // background on both sides and no rule across passing through them
    // (a table's column lines are crossed by its rows' lines; a line
    // across that only meets one, as a pane split again below, parts the
    // side it runs on). Each as the box of its pixels.
    const std::vector<QRect> &dividers() const { return m_dividers; }

private:
    void findAcross(const QImage &gray, int typical);
    void markCandidates(const uchar *row, const uchar *before, const uchar *after, int width);
    int nextCandidate(int x, int width) const;
    void markCandidatesAcross(const uchar *row, int width);
    void add(const uchar *row, int width, int y, LineStretch found, int letter, bool painted);
    void findDown(const QImage &gray, int typical);
    void findDividers(int typical);

    // Per row, the stretches [first, last] of rules across it, and the
    // columns where rules run down through it (in order).
    std::vector<std::vector<std::pair<int, int>>> m_across;
    std::vector<std::vector<int>> m_down;
    // Of those, the edges of bands that erase() leaves as they are: no
    // background on one of their sides, only letters and the band itself.
    std::vector<std::vector<std::pair<int, int>>> m_edgesAcross;
    std::vector<std::vector<int>> m_edgesDown;
    // The rules down with background on both sides, a box per column.
    std::vector<QRect> m_linesDown;
    std::vector<QRect> m_dividers;
    bool m_any = false;
    // Per pixel of the row at hand, whether it may lie on a thin line.
    std::vector<uchar> m_candidates;
};

} // namespace framelark::textlines
