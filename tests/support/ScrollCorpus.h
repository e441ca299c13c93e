#pragma once

#include "support/DocumentPicture.h"
#include "platform/ScrollInput.h"

#include <QImage>
#include <QString>

#include <vector>

namespace framelark::test {

// Kinds of page a scrolling capture meets, each a tall document shown in a
// window 800 wide whose scrolling part is about 440 rows high. The first six
// are the content alone; the others are whole windows of programs, with what
// stays around the content.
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
    // A browser showing a manual: its table of contents in a sidebar that
    // scrolls with the page for 160 rows and then sticks, and the browser's
    // scroll bar under its window buttons.
    stickySidebar,
    // A browser showing a narrow page: the page's own fixed bar over the
    // text, casting a shadow on it, with the scroll bar beside both.
    fixedTopBar,
    // A terminal showing a manual in a pager, whose prompt on the last line
    // tells the line at the top and changes at every scroll.
    terminal,
    // A toolkit's list of lines with its scroll bar, and the dotted ring of
    // the active line at the top (where Page Down puts it).
    listWithScrollBar,
    // The terminal's pager showing a file with 70 identical lines, more than
    // a window of them, between lines of text; its prompt stays the same.
    identicalLines,
    // A browser showing a page with a blank stretch twice the window's
    // height.
    blankStretchInWindow,
    // The terminal's pager over the 70 identical lines with a prompt that
    // counts the lines it shows, changing at every scroll.
    identicalLinesCounted,
    // A document viewer's pages on a grey ground: a title page, a page
    // blank but for a few lines at its head, then pages of text, each page
    // break looking like the others.
    documentPages,
    // A word processor's page, whose lines are placed one by one: after a
    // move some of them land a pixel below where the move puts the rest,
    // and a wheel click moves by two steps in turn.
    wordProcessor,
    // A document viewer's pages on its light ground: a soft shadow under
    // each page and over it, and beside it a shadow that fades by a shade a
    // row towards the page's corners, so that the rows around every page
    // break are unlike each other and like those around every other one;
    // pages taller than the window, a title page and a page blank but for
    // a few lines at its foot.
    viewerPages,
    // The same pages in a viewer whose wheel click and arrow key move by a
    // fraction of a row more than a whole number of rows: one click moves
    // the page a row further than the one before now and then. The title
    // page names its authors near its foot.
    viewerPagesByFractions,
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
    // Three arrow keys between frames, down through the first 2600 rows.
    arrowKeys,
    // Two or three wheel clicks between frames, at a slow pace, to the end.
    slowWheelSteps,
    // A key that moves by a page of its own (a window less two lines), which
    // the input watch counts as a scroll of unknown size.
    ownPageKeys,
    // The scroll bar dragged in uneven steps where the input watch saw
    // nothing.
    unseenDrag,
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

// The frames of one capture; the first one's input is empty. Wheel clicks,
// arrow keys and Page Down move as far as the view says.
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
// stitcher was waiting for the user at the end. The picture must hold the
// first frame as it was, then the page's rows; what stays beside the page
// (a sidebar, a scroll bar) appears once: below the first frame its columns
// show only rows of a sidebar that scrolled with the page, then one colour
// each. The footer is the one of the frame the picture ends with.
CorpusVerdict judge(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll, bool told);

// Rows of the page a picture judged as above is short of the last frame; 0
// for a picture that is no part of the page's top.
int rowsShort(const ScrollingView &view, const QImage &picture, int firstScroll, int lastScroll);

} // namespace framelark::test
