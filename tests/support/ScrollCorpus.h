#pragma once

#include "support/DocumentPicture.h"
#include "platform/ScrollInput.h"

#include <QImage>
#include <QString>

#include <vector>

namespace framelark::test {

// Kinds of page a scrolling capture meets, each a tall document shown in a
// window 800 wide whose scrolling part is 440 rows high.
enum class PageKind {
    // Rendered lines of text.
    prose,
    // Lines that are the same but for a number.
    similarLines,
    // Sections of a template: a numbered heading over a table of identical
    // rows taller than the window, a rule and a blank gap.
    identicalRows,
    // Bands of flat colour with a few small marks.
    flatColour,
    // Text with blank stretches taller than the window.
    blankStretches,
    // A web page: a fixed header and footer around headings, paragraphs,
    // pictures and cards that repeat but for their titles.
    webLike,
};

// How the user scrolls through it.
enum class ScrollPattern {
    // One or two wheel clicks (60 rows each) between frames, down to the end.
    slowWheel,
    // One Page Down between frames.
    pageDowns,
    // Two Page Downs, then four at once, then the wheel back up past where
    // the burst began and down again to the end.
    burst,
    // Down, up a little, down further, again and again.
    upAndDown,
    // The scroll bar dragged in uneven steps.
    scrollBarDrag,
};

std::vector<PageKind> pageKinds();
std::vector<ScrollPattern> scrollPatterns();
QString nameOf(PageKind kind);
QString nameOf(ScrollPattern pattern);

// The window scrolled over a page of that kind. Drawing text needs the
// application.
ScrollingView corpusView(PageKind kind);

// One frame of a capture: where the page is scrolled to, and what the user
// did since the frame before.
struct CorpusFrame {
    int scroll = 0;
    ScrollInput input;
};

// The frames of one capture; the first one's input is empty. Wheel clicks
// move 60 rows, Page Down the window's height less 44 rows.
std::vector<CorpusFrame> corpusFrames(const ScrollingView &view, ScrollPattern pattern);

// A half-drawn frame: the picture moved from `from` to `to`, but the rows
// that scrolled in are not drawn yet and show what was there before.
QImage halfDrawnFrame(const ScrollingView &view, int from, int to);

// How the stitched picture stands against the document.
enum class CorpusVerdict {
    // The document from the first frame's top to the last frame's bottom.
    exact,
    // A part of the document from the first frame's top, shorter, and the
    // stitcher says it is waiting for the user.
    toldRefusal,
    // The same, with nothing said.
    silentShortfall,
    // Anything else: rows out of place, missing or doubled.
    wrongJoin,
};

// Judges `picture` (what was stitched from the frames of `view` starting at
// `firstScroll` and ending at `lastScroll`), `told` being whether the
// stitcher was waiting for the user at the end.
CorpusVerdict judge(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll, bool told);

} // namespace framelark::test
