#include "FrameStitcherFixture.h"

#include "scroll/FrameStitcher.h"

#include "support/ScrollCorpusRun.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

using namespace framelark;
using framelark::test::Outcome;
using framelark::test::ScrollingView;
using framelark::test::wheel;

// Page kinds and scroll patterns that went wrong before, each stitched and
// compared row by row with the document: exact, and where the page starts
// in a table of identical rows (nothing measured yet to place it by), told
// and never joined wrong.
TEST(FrameStitcher, corpusCasesComeOutExactOrTold)
{
    using test::CorpusVerdict;
    using test::PageKind;
    using test::ScrollPattern;
    const struct {
        PageKind kind;
        ScrollPattern pattern;
        CorpusVerdict verdict;
    } cases[] = {
        {PageKind::similarLines, ScrollPattern::pageDowns, CorpusVerdict::exact},
        {PageKind::flatColour, ScrollPattern::slowWheel, CorpusVerdict::exact},
        {PageKind::blankStretches, ScrollPattern::slowWheel, CorpusVerdict::exact},
        {PageKind::webLike, ScrollPattern::upAndDown, CorpusVerdict::exact},
        {PageKind::prose, ScrollPattern::burst, CorpusVerdict::exact},
        {PageKind::identicalRows, ScrollPattern::pageDowns, CorpusVerdict::toldRefusal},
        {PageKind::flatColour, ScrollPattern::burst, CorpusVerdict::toldRefusal},
    };
    for (const auto &c : cases) {
        const ScrollingView page = test::corpusView(c.kind);
        EXPECT_EQ(test::stitchCorpusCapture(page, test::corpusFrames(page, c.pattern)), c.verdict)
            << test::nameOf(c.kind).toStdString() << ", " << test::nameOf(c.pattern).toStdString();
    }
}

// The capture over a whole window of a browser showing a manual: its table
// of contents scrolls with the page for 160 rows, then sticks, and the
// browser's scroll bar stands under its window buttons. Neither stops the
// capture, and both appear once: the first frame's, then their colour.
TEST(FrameStitcher, aSidebarThatSticksAndAScrollBarNeverStopTheCapture)
{
    using test::CorpusVerdict;
    const ScrollingView browser = test::corpusView(test::PageKind::stickySidebar);
    for (const test::ScrollPattern pattern : {test::ScrollPattern::slowWheel, test::ScrollPattern::upAndDown}) {
        const std::vector<test::CorpusFrame> frames = test::corpusFrames(browser, pattern);
        FrameStitcher stitcher;
        stitcher.start(browser.frame(frames.front().scroll));
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_FALSE(stitcher.add(browser.frame(frames[i].scroll), frames[i].input).outcome == Outcome::notAligned)
                << test::nameOf(pattern).toStdString() << ", frame " << i;
        EXPECT_EQ(test::judge(browser, stitcher.image(), frames.front().scroll, frames.back().scroll, stitcher.isLost()),
            CorpusVerdict::exact)
            << test::nameOf(pattern).toStdString();
    }
}

// Whole windows of programs, each scrolled as users scroll them: every
// picture is the page exact, or stops short with the user told; never short
// in silence, never joined wrong. A pager's Page Down shows a whole new
// window, which shares nothing with the one before; a drag of the scroll
// bar over lines or a stretch that repeat has no step that places it; nor
// have three arrow keys at a time, which never tell one key's step from
// keys a program took as one.
TEST(FrameStitcher, wholeWindowsComeOutExactOrTold)
{
    using test::CorpusVerdict;
    using test::PageKind;
    using test::ScrollPattern;
    const ScrollPattern patterns[] = {ScrollPattern::slowWheel, ScrollPattern::pageDowns, ScrollPattern::arrowKeys,
        ScrollPattern::scrollBarDrag, ScrollPattern::upAndDown};
    // A letter a pattern, in their order: Exact, Told.
    const struct {
        PageKind kind;
        const char *verdicts;
    } cases[] = {
        {PageKind::stickySidebar, "EEEEE"},
        {PageKind::fixedTopBar, "EEEEE"},
        {PageKind::terminal, "ETEEE"},
        {PageKind::listWithScrollBar, "EEEEE"},
        {PageKind::identicalLines, "ETTTE"},
        {PageKind::blankStretchInWindow, "EETTE"},
    };
    for (const auto &c : cases) {
        const ScrollingView window = test::corpusView(c.kind);
        for (size_t i = 0; i < std::size(patterns); ++i) {
            const CorpusVerdict expected = c.verdicts[i] == 'E' ? CorpusVerdict::exact : CorpusVerdict::toldRefusal;
            EXPECT_EQ(test::stitchCorpusCapture(window, test::corpusFrames(window, patterns[i])), expected)
                << test::nameOf(c.kind).toStdString() << ", " << test::nameOf(patterns[i]).toStdString();
        }
    }
}

// A bar that comes over the top of the page once it scrolled (a site's
// header that follows the reader) makes the frame that first shows it fit
// nowhere against the last one joined. The next frame tells that the bar
// stays: the kept frame is tried again without it, and the capture goes on
// from both; the picture never takes the bar into the page.
TEST(FrameStitcher, aBarThatComesOverThePageNeverEndsTheCapture)
{
    const ScrollingView browser = test::corpusView(test::PageKind::fixedTopBar);
    constexpr int shownFrom = 300;
    auto frame = [&](int scroll) {
        QImage picture = browser.frame(scroll);
        if (scroll >= shownFrom)
            QPainter(&picture).fillRect(
                QRect(0, browser.top(), browser.size.width() - browser.scrollBar, 70), QColor(0x30, 0x40, 0x60));
        return picture;
    };
    FrameStitcher stitcher;
    stitcher.start(frame(0));
    EXPECT_EQ(stitcher.add(frame(240), wheel(2)).outcome, Outcome::appended);
    EXPECT_EQ(stitcher.add(frame(360), wheel(1)).outcome, Outcome::notAligned);
    EXPECT_TRUE(stitcher.isLost());
    for (int scroll = 480; scroll <= 1200; scroll += 120)
        EXPECT_EQ(stitcher.add(frame(scroll), wheel(1)).outcome, Outcome::appended) << scroll;
    EXPECT_FALSE(stitcher.isLost());
    EXPECT_EQ(test::judge(browser, stitcher.image(), 0, 1200, stitcher.isLost()), test::CorpusVerdict::exact);
}

// Captures of whole windows and pages that users meet, scrolled every way
// (among them two or three wheel clicks at a time, a key that moves by a
// page of its own, which the input watch counts with no size, and a drag it
// never saw): each picture is the page exact, or ends short with its card
// saying so; never short in silence, never joined wrong. A word processor's
// lines, placed one by one, land a row off after some moves, and its wheel
// clicks move by two steps in turn: it joins as any page does.
TEST(FrameStitcher, capturesOfAnyProgramAreExactOrToldOnTheirCard)
{
    using test::CorpusVerdict;
    using test::PageKind;
    using test::ScrollPattern;
    constexpr CorpusVerdict exact = CorpusVerdict::exact;
    constexpr CorpusVerdict told = CorpusVerdict::toldRefusal;
    const struct {
        PageKind kind;
        ScrollPattern pattern;
        CorpusVerdict verdict;
    } cases[] = {
        {PageKind::identicalRows, ScrollPattern::unseenDrag, told},
        {PageKind::blankStretches, ScrollPattern::slowWheelSteps, exact},
        {PageKind::blankStretches, ScrollPattern::unseenDrag, told},
        {PageKind::blankStretchInWindow, ScrollPattern::slowWheelSteps, exact},
        {PageKind::blankStretchInWindow, ScrollPattern::unseenDrag, told},
        {PageKind::identicalLines, ScrollPattern::ownPageKeys, told},
        {PageKind::identicalLines, ScrollPattern::unseenDrag, told},
        {PageKind::identicalLinesCounted, ScrollPattern::slowWheel, exact},
        {PageKind::identicalLinesCounted, ScrollPattern::slowWheelSteps, exact},
        {PageKind::identicalLinesCounted, ScrollPattern::unseenDrag, told},
        // Two clicks alike, then the blank page: they may be clicks of a
        // row and a fraction, and nothing places the next frame.
        {PageKind::documentPages, ScrollPattern::slowWheel, told},
        {PageKind::documentPages, ScrollPattern::ownPageKeys, told},
        {PageKind::documentPages, ScrollPattern::unseenDrag, told},
        {PageKind::wordProcessor, ScrollPattern::slowWheel, exact},
        {PageKind::wordProcessor, ScrollPattern::pageDowns, exact},
        {PageKind::wordProcessor, ScrollPattern::upAndDown, exact},
        {PageKind::wordProcessor, ScrollPattern::scrollBarDrag, exact},
        {PageKind::wordProcessor, ScrollPattern::unseenDrag, exact},
    };
    for (const auto &c : cases) {
        const ScrollingView window = test::corpusView(c.kind);
        EXPECT_EQ(test::stitchCorpusCapture(window, test::corpusFrames(window, c.pattern)), c.verdict)
            << test::nameOf(c.kind).toStdString() << ", " << test::nameOf(c.pattern).toStdString();
    }
}

// On a server whose input cannot be watched, nothing tells a pause from a
// scroll over a blank stretch or rows that repeat, nor one page break from
// the next; a step the user took before is no measure of the next one.
// Captures over such pages wait with the user told, and never join rows
// where a guess puts them; cards alike but for their titles never pull the
// picture back to where they repeat.
TEST(FrameStitcher, withoutWatchedInputCapturesAreExactOrTold)
{
    using test::CorpusVerdict;
    using test::PageKind;
    using test::ScrollPattern;
    constexpr CorpusVerdict exact = CorpusVerdict::exact;
    constexpr CorpusVerdict told = CorpusVerdict::toldRefusal;
    const struct {
        PageKind kind;
        ScrollPattern pattern;
        CorpusVerdict verdict;
    } cases[] = {
        {PageKind::blankStretches, ScrollPattern::slowWheel, told},
        {PageKind::blankStretchInWindow, ScrollPattern::upAndDown, told},
        {PageKind::identicalLines, ScrollPattern::arrowKeys, told},
        {PageKind::identicalLinesCounted, ScrollPattern::slowWheel, told},
        {PageKind::documentPages, ScrollPattern::slowWheel, told},
        {PageKind::documentPages, ScrollPattern::arrowKeys, told},
        {PageKind::stickySidebar, ScrollPattern::upAndDown, exact},
        {PageKind::prose, ScrollPattern::slowWheel, exact},
    };
    for (const auto &c : cases) {
        const ScrollingView window = test::corpusView(c.kind);
        EXPECT_EQ(test::stitchCorpusCapture(window, test::corpusFrames(window, c.pattern), false), c.verdict)
            << test::nameOf(c.kind).toStdString() << ", " << test::nameOf(c.pattern).toStdString();
    }
}

// A document viewer's pages, taller than the window, the rows around each
// page break told apart from each other by the shadow fading at the page's
// corners, and alike from one page break to the next. A frame whose page
// break lines up with another one the reference shows, over blank parts of
// pages, is no placement: whatever the user does, with input watched or
// not, the picture is exact or ends short with its card saying so; it never
// loses pages to a join at the wrong page break.
TEST(FrameStitcher, aViewersPageBreaksNeverPlaceAFrame)
{
    using test::CorpusVerdict;
    using test::ScrollPattern;
    constexpr CorpusVerdict exact = CorpusVerdict::exact;
    constexpr CorpusVerdict told = CorpusVerdict::toldRefusal;
    const struct {
        ScrollPattern pattern;
        bool watched;
        CorpusVerdict verdict;
    } cases[] = {
        {ScrollPattern::slowWheel, true, exact},
        {ScrollPattern::burst, true, told},
        {ScrollPattern::scrollBarDrag, true, told},
        {ScrollPattern::ownPageKeys, true, told},
        {ScrollPattern::unseenDrag, true, told},
        {ScrollPattern::arrowKeys, true, told},
        {ScrollPattern::pageDowns, false, told},
        {ScrollPattern::slowWheelSteps, false, told},
        {ScrollPattern::burst, false, told},
    };
    const ScrollingView viewer = test::corpusView(test::PageKind::viewerPages);
    for (const auto &c : cases) {
        int lost = 0;
        EXPECT_EQ(test::stitchCorpusCapture(viewer, test::corpusFrames(viewer, c.pattern), c.watched, &lost), c.verdict)
            << test::nameOf(c.pattern).toStdString() << (c.watched ? ", input watched" : ", input not watched")
            << ", rows short " << lost;
    }
}

// A viewer whose wheel click moves the view by 57.86 rows and an arrow key by
// 43.7 shows the page from the row its position comes to: one click moves 57
// rows, the next 58, and no whole step fits them all. Where the page stood
// after each click tells the step to a fraction and where the count began,
// and so the row, or the few rows, the next frame may stand at: over the
// blank page under the title page the capture goes on, by the wheel or by
// one arrow key at a time, exact. So it does where the capture begins at the
// title page's foot and the first clicks move 58 rows each, as whole steps
// do, until one over the blank page moves 57: the frames over the blank
// page stand where the clicks seen put them to a fraction, not a row off
// where the first clicks' whole step would. What tells no step (a burst of
// keys, a drag, input not watched) still waits with its card saying so.
TEST(FrameStitcher, stepsOfARowAndAFractionPlaceFramesOverBlankPages)
{
    using test::CorpusVerdict;
    using test::ScrollPattern;
    const ScrollingView viewer = test::corpusView(test::PageKind::viewerPagesByFractions);
    std::vector<test::CorpusFrame> arrowKeys {{0, {}}};
    for (int key = 1; key * viewer.lineRows < 2600; ++key)
        arrowKeys.push_back({int(std::floor(key * viewer.lineRows)), {true, 0, 0, 1, false}});
    // Clicks of 58, 58, 58, then 57 under the blank page's top.
    constexpr double titleFoot = 560.5;
    std::vector<test::CorpusFrame> fromTheFoot {{int(titleFoot), {}}};
    for (int click = 1; titleFoot + click * viewer.wheelRows < 2600; ++click)
        fromTheFoot.push_back({int(std::floor(titleFoot + click * viewer.wheelRows)), {true, 1, 0, 0, false}});
    const struct {
        const char *name;
        std::vector<test::CorpusFrame> frames;
        bool watched;
        CorpusVerdict verdict;
    } cases[] = {
        {"slow wheel", test::corpusFrames(viewer, ScrollPattern::slowWheel), true, CorpusVerdict::exact},
        {"one arrow key at a time", arrowKeys, true, CorpusVerdict::exact},
        {"from the title page's foot, one click at a time", fromTheFoot, true, CorpusVerdict::exact},
        {"burst", test::corpusFrames(viewer, ScrollPattern::burst), true, CorpusVerdict::toldRefusal},
        {"unseen drag", test::corpusFrames(viewer, ScrollPattern::unseenDrag), true, CorpusVerdict::toldRefusal},
        {"slow wheel, input not watched", test::corpusFrames(viewer, ScrollPattern::slowWheel), false,
            CorpusVerdict::toldRefusal},
    };
    for (const auto &c : cases) {
        int lost = 0;
        EXPECT_EQ(test::stitchCorpusCapture(viewer, c.frames, c.watched, &lost), c.verdict)
            << c.name << ", rows short " << lost;
    }
}
