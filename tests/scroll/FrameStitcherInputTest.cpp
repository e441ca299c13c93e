#include "FrameStitcherFixture.h"

#include "scroll/FrameStitcher.h"

#include "support/ScrollCorpusRun.h"
#include "support/TextFixture.h"
#include "support/TextPage.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace framelark;
using framelark::test::Outcome;
using framelark::test::ScrollingView;
using framelark::test::wheel;

// Inside a table of identical rows every whole row's step fits; the wheel
// clicks seen decide, through the step one click was measured to move while
// the table's heading was in sight. A drag of the scroll bar has no step to
// decide by: the frame is left out and the stitcher says why, with the
// picture ending where it was right.
TEST(FrameStitcher, repeatingRowsAreJoinedWhereTheScrollInputPlacesThem)
{
    const ScrollingView table = test::corpusView(test::PageKind::identicalRows);
    // The end of the first table, its rule and the second section's heading.
    const int start = 1300;
    FrameStitcher byWheel;
    byWheel.start(table.frame(start));
    for (int scroll = start + 60; scroll <= start + 1500; scroll += 60)
        EXPECT_EQ(byWheel.add(table.frame(scroll), wheel(1)), (FrameStitcher::Step {Outcome::appended, 60})) << scroll;
    EXPECT_EQ(byWheel.image(), table.stitched(start, start + 1500));

    FrameStitcher byDrag;
    byDrag.start(table.frame(start));
    int scroll = start;
    FrameStitcher::Step step;
    while (step.outcome != Outcome::ambiguous && scroll < start + 1500) {
        scroll += 45;
        step = byDrag.add(table.frame(scroll), {true, 0, 0, 0, true});
    }
    EXPECT_EQ(step.outcome, Outcome::ambiguous);
    EXPECT_TRUE(byDrag.isLost());
    EXPECT_TRUE(byDrag.isAmbiguous());
    EXPECT_EQ(byDrag.image(), table.stitched(start, scroll - 45));
}

// Frames of a blank stretch are all the same: with the wheel seen turning
// and its step measured on the text above, the stretch keeps its rows; with
// the wheel seen turning and no step known yet, nothing is joined and the
// stitcher says so, where the frames alone would pass for no move.
TEST(FrameStitcher, aBlankStretchTallerThanTheWindowKeepsItsRows)
{
    const ScrollingView page = test::corpusView(test::PageKind::blankStretches);
    FrameStitcher stitcher;
    stitcher.start(page.frame(900));
    for (int scroll = 960; scroll <= 2700; scroll += 60)
        EXPECT_EQ(stitcher.add(page.frame(scroll), wheel(1)).outcome, Outcome::appended) << scroll;
    EXPECT_EQ(stitcher.image(), page.stitched(900, 2700));

    FrameStitcher unmeasured;
    unmeasured.start(page.frame(1400));
    EXPECT_EQ(unmeasured.add(page.frame(1460), wheel(1)).outcome, Outcome::ambiguous);
    EXPECT_TRUE(unmeasured.isAmbiguous());
    // Nothing scrolled, as the input says: the same frames are no move.
    FrameStitcher still;
    still.start(page.frame(1400));
    EXPECT_EQ(still.add(page.frame(1400), {true, 0, 0, 0, false}).outcome, Outcome::unchanged);
}

// A caret that blinks changes a spot of the frame between two grabs: seen
// changing while nothing moved, its columns are left out when frames are
// placed, so a frame is never refused for the caret's state, whether the
// caret stays on the screen (an editor's, scrolled by keys) or moves with
// the text. Where the user scrolled, a frame that is the last one but for a
// spot is a move onto rows that look the same, never taken for no move.
TEST(FrameStitcher, aBlinkingCaretNeverHoldsAFrameBack)
{
    const ScrollingView page = test::corpusView(test::PageKind::prose);
    const ScrollInput still {true, 0, 0, 0, false};
    for (const bool onScreen : {true, false}) {
        // Drawn on every other frame, 200 rows down the window or 260 rows
        // down the page.
        auto frame = [&](int scroll, bool caret) {
            QImage picture = page.frame(scroll);
            const int y = onScreen ? 200 : 260 - scroll;
            if (caret && y >= 0)
                QPainter(&picture).fillRect(QRect(100, y, 2, 16), Qt::black);
            return picture;
        };
        FrameStitcher stitcher;
        stitcher.start(frame(0, false));
        EXPECT_EQ(stitcher.add(frame(0, true), still).outcome, Outcome::unchanged);
        for (int step = 1; step <= 12; ++step)
            EXPECT_EQ(
                stitcher.add(frame(step * 60, step % 2 == 0), wheel(1)), (FrameStitcher::Step {Outcome::appended, 60}))
                << onScreen << ", " << step;
        EXPECT_EQ(stitcher.image(), page.stitched(0, 720)) << onScreen;
    }

    // Four Page Downs land two sections of a template further on, where the
    // frame differs from the last one only in the section's number.
    const ScrollingView table = test::corpusView(test::PageKind::identicalRows);
    const int section = (2 + 80 + 3) * test::textPageLineHeight;
    FrameStitcher jumped;
    jumped.start(table.frame(section - 40));
    EXPECT_EQ(jumped.add(table.frame(3 * section - 40), {true, 0, 4, 0, false}).outcome, Outcome::ambiguous);
    EXPECT_TRUE(jumped.isLost());
}

// Wheel clicks that move nothing (at the page's end, or over a part that
// does not scroll) while a caret blinks on the page: the window shows what
// the picture ends with, so the capture is whole and never says rows were
// lost, before a step is measured or after.
TEST(FrameStitcher, clicksThatMoveNothingUnderABlinkingCaretLoseNoRows)
{
    const ScrollingView page = test::corpusView(test::PageKind::wordProcessor);
    // The caret stands in a line near the window's middle, 2 rows wide.
    auto frame = [&](int scroll, bool caret) {
        QImage picture = page.frame(scroll);
        if (caret)
            QPainter(&picture).fillRect(QRect(300, page.top() + 200, 2, 16), Qt::black);
        return picture;
    };
    for (const int steps : {0, 6}) {
        const std::vector<test::CorpusFrame> frames = test::corpusFrames(page, test::ScrollPattern::slowWheel);
        FrameStitcher stitcher;
        stitcher.start(frame(0, false));
        size_t i = 1;
        for (; i < frames.size() && int(i) <= steps; ++i)
            stitcher.add(frame(frames[i].scroll, false), frames[i].input);
        const int end = frames[i - 1].scroll;
        for (int click = 0; click < 8; ++click)
            stitcher.add(frame(end, click % 2 == 0), wheel(1));
        EXPECT_FALSE(stitcher.endsShort()) << steps << " steps before";
        EXPECT_EQ(test::judge(page, stitcher.image(), 0, end, stitcher.endsShort()), test::CorpusVerdict::exact)
            << steps << " steps before";
    }
}

// A browser glides to where a key sends its page, and under load it may take
// keys pressed during a glide as one, or show a key only after the frame
// that counted it: the keys then move the page by no step of their own. A
// blank stretch, which only the keys can place, must then stop the capture
// with the user told, never be joined at a step the keys did not make.
TEST(FrameStitcher, keysThatMoveByNoStepOfTheirOwnNeverPlaceABlankStretch)
{
    const ScrollingView browser = test::corpusView(test::PageKind::blankStretchInWindow);
    auto lines = [](int keys) { return ScrollInput {true, 0, 0, keys, false}; };
    auto pages = [](int keys) { return ScrollInput {true, 0, keys, 0, false}; };
    const struct {
        const char *name;
        int start;
        // Where each frame shows the page, and the keys counted before it.
        std::vector<std::pair<int, ScrollInput>> frames;
    } cases[] = {
        {"arrow keys, some taken as one",
            1000,
            {{1040, lines(1)}, {1080, lines(3)}, {1200, lines(3)}, {1240, lines(2)}, {1280, lines(3)},
                {1320, lines(3)}}},
        {"Page Downs, each frame showing one of two", 600, {{984, pages(2)}, {1368, pages(2)}}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<int, ScrollInput>> frames = c.frames;
        // On through the blank stretch and the text below it.
        const bool byPage = frames.back().second.pageKeys != 0;
        for (int scroll = frames.back().first; scroll < 2700;) {
            scroll += byPage ? 384 : 40;
            frames.push_back({scroll, byPage ? pages(1) : lines(3)});
        }
        FrameStitcher stitcher;
        stitcher.start(browser.frame(c.start));
        for (const auto &[scroll, input] : frames)
            stitcher.add(browser.frame(scroll), input);
        EXPECT_EQ(test::judge(browser, stitcher.image(), c.start, frames.back().first, stitcher.isLost()),
            test::CorpusVerdict::toldRefusal)
            << c.name;
        EXPECT_TRUE(stitcher.endsShort()) << c.name;
    }
}

// A frame taken before the window showed the wheel click it counted shows
// no move; the click is still to come, and goes with the next frame, which
// shows it: over a blank stretch it keeps its rows.
TEST(FrameStitcher, aClickAFrameDidNotShowYetGoesWithTheNextFrame)
{
    const ScrollingView browser = test::corpusView(test::PageKind::blankStretchInWindow);
    FrameStitcher stitcher;
    stitcher.start(browser.frame(1000));
    int scroll = 1000;
    while (scroll < 1600) {
        scroll += 120;
        EXPECT_EQ(stitcher.add(browser.frame(scroll), wheel(1)).outcome, Outcome::appended) << scroll;
    }
    ScrollInput notShown = wheel(1);
    notShown.partlyShown = true;
    EXPECT_EQ(stitcher.add(browser.frame(scroll), notShown).outcome, Outcome::unchanged);
    scroll += 120;
    EXPECT_EQ(stitcher.add(browser.frame(scroll), {true, 0, 0, 0, false}).outcome, Outcome::appended);
    while (scroll < 2800) {
        scroll += 120;
        stitcher.add(browser.frame(scroll), wheel(1));
    }
    EXPECT_EQ(test::judge(browser, stitcher.image(), 1000, scroll, stitcher.isLost()), test::CorpusVerdict::exact);
}

// A document viewer's pages look alike where they meet: a frame that shows
// the gap under one page fits the reference's gap under another as a move
// up. After wheel clicks down only, no such move is taken and the picture is
// never cut back: the capture waits with the user told, and goes on where
// the next frame fits.
TEST(FrameStitcher, aPageBreakNeverTakesThePictureBackAfterAScrollDown)
{
    const ScrollingView viewer = test::corpusView(test::PageKind::documentPages);
    // The gap under the first page stands at row 366 of the first frame,
    // over blank rows; eight clicks later, past the blank second page, the
    // gap under it stands at row 400, and blank rows around it.
    FrameStitcher stitcher;
    stitcher.start(viewer.frame(640));
    const FrameStitcher::Step step = stitcher.add(viewer.frame(1618), wheel(8));
    EXPECT_NE(step.outcome, Outcome::cropped);
    EXPECT_EQ(step.offset, 0);
    EXPECT_TRUE(stitcher.endsShort());
    for (int scroll = 1738; scroll <= 2578; scroll += 120)
        stitcher.add(viewer.frame(scroll), wheel(1));
    EXPECT_EQ(test::judge(viewer, stitcher.image(), 640, 2578, stitcher.endsShort()), test::CorpusVerdict::toldRefusal);
}

// Two or three wheel clicks at a time over a table of identical rows
// taller than the window, with or without the list's scroll bar in the
// region, and no step measured yet to place them by: the picture waits,
// saying that rows repeat, however far the slow steps add up while it
// waits, never joins a row wrong, and never says the user scrolled too
// fast. One step too far for a frame says so.
TEST(FrameStitcher, slowStepsOverRepeatingRowsAreNeverCalledTooFast)
{
    for (const bool scrollBar : {false, true}) {
        // With the list's scroll bar in the region, its thumb moving beside
        // the rows.
        ScrollingView table = test::corpusView(test::PageKind::identicalRows);
        if (scrollBar) {
            table.scrollBar = 15;
            table.drawnScrollBar = true;
        }
        FrameStitcher stitcher;
        stitcher.start(table.frame(0));
        int scroll = 0;
        for (int step = 0; step < 16; ++step) {
            const int clicks = step % 3 == 1 ? 3 : 2;
            scroll += clicks * 60;
            stitcher.add(table.frame(scroll), wheel(clicks));
            if (stitcher.isLost()) {
                EXPECT_FALSE(stitcher.seemsTooFast()) << scrollBar << ", " << scroll;
                EXPECT_TRUE(stitcher.isAmbiguous()) << scrollBar << ", " << scroll;
            }
        }
        EXPECT_TRUE(stitcher.isLost()) << scrollBar;
        EXPECT_NE(test::judge(table, stitcher.image(), 0, scroll, stitcher.endsShort()), test::CorpusVerdict::wrongJoin)
            << scrollBar;
        scroll += 20 * 60;
        stitcher.add(table.frame(scroll), wheel(20));
        EXPECT_TRUE(stitcher.seemsTooFast()) << scrollBar;
    }
}

// The input watch may miss a key now and then. A pager moves its lines
// under a prompt that counts them: over 70 identical lines a frame that
// moved with no key seen fits nowhere at no move, and from there on the
// keys counted are short of the move: they place nothing until the
// pictures alone place a frame again, and the capture waits, told, never
// a line short in silence.
TEST(FrameStitcher, aMoveTheWatchMissedOverRepeatingLinesIsNeverJoinedByTheKeysSeen)
{
    const ScrollingView pager = test::corpusView(test::PageKind::identicalLinesCounted);
    const ScrollInput oneKey {true, 0, 0, 1, false};
    const ScrollInput none {true, 0, 0, 0, false};
    FrameStitcher stitcher;
    stitcher.start(pager.frame(0));
    int scroll = 0;
    for (int key = 1; key <= 200; ++key) {
        scroll += pager.lineStep;
        stitcher.add(pager.frame(scroll), key % 10 == 0 ? none : oneKey);
    }
    EXPECT_EQ(test::judge(pager, stitcher.image(), 0, scroll, stitcher.endsShort()), test::CorpusVerdict::toldRefusal);
    EXPECT_TRUE(stitcher.endsShort());
}

namespace {

// A log in a terminal's pager: 120 lines of text, 70 lines that are all the
// same, then text again, each line as wide as the others, 19 rows a line
// with a few blank rows over its letters, under a prompt that counts the
// lines (or says nothing, with `silentPrompt`).
ScrollingView logInAPager(bool silentPrompt)
{
    constexpr int line = 19;
    constexpr int lines = 120 + 70 + 200;
    QImage page(800, lines * line, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(test::TextFixture::fontFamily());
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString repeated = QStringLiteral("2026-12-16 12:00:00 worker: heartbeat ok");
    const int width = painter.fontMetrics().horizontalAdvance(repeated);
    const char *const words[]
        = {"of", "in", "is", "his", "not", "the", "by", "and", "which", "this", "but", "or", "on"};
    QRandomGenerator random(7);
    for (int l = 0; l < lines; ++l) {
        QString text = QString::number(l + 1);
        if (l >= 120 && l < 190) {
            text = repeated;
        } else {
            for (;;) {
                const QString longer
                    = text + QLatin1Char(' ') + QLatin1String(words[random.bounded(int(std::size(words)))]);
                if (painter.fontMetrics().horizontalAdvance(longer) > width)
                    break;
                text = longer;
            }
        }
        painter.drawText(2, l * line + 3 + painter.fontMetrics().ascent(), text);
    }
    painter.end();
    ScrollingView pager {page, QSize(800, 2 + 30 * line + line + 2), 2, line + 2};
    pager.lineHeight = line;
    pager.statusLine = line;
    pager.lineStep = line;
    pager.wheelStep = 5 * line;
    pager.pageStep = 30 * line;
    if (silentPrompt)
        pager.status = QStringLiteral(":");
    return pager;
}

} // namespace

// A pager moved one line a key through lines that are all the same, as wide
// as the text around them: the frame that takes the last line of text out at
// the top (or brings the first one in at the bottom) differs from the one
// before in those rows alone, as if everything else had stayed where it was.
// Every key's line is in the picture, into the run and out of it, whether
// the prompt counts the lines or says nothing, and with a still frame
// between keys, as the capture takes them.
TEST(FrameStitcher, aPagerMovedLineByLineThroughIdenticalLinesKeepsEveryLine)
{
    const ScrollInput oneKey {true, 0, 0, 1, false};
    const ScrollInput none {true, 0, 0, 0, false};
    for (const bool silentPrompt : {false, true}) {
        const ScrollingView pager = logInAPager(silentPrompt);
        for (const bool stillFrames : {false, true}) {
            const std::string name = std::string(silentPrompt ? "prompt says nothing" : "prompt counts")
                + (stillFrames ? ", still frames between keys" : "");
            FrameStitcher stitcher;
            stitcher.start(pager.frame(0));
            int scroll = 0;
            // Past the identical lines, which end at line 190.
            for (int key = 1; key <= 190; ++key) {
                scroll += pager.lineStep;
                EXPECT_EQ(stitcher.add(pager.frame(scroll), oneKey).outcome, Outcome::appended)
                    << name << ", key " << key;
                if (stillFrames)
                    stitcher.add(pager.frame(scroll), none);
            }
            EXPECT_EQ(test::judge(pager, stitcher.image(), 0, scroll, stitcher.endsShort()), test::CorpusVerdict::exact)
                << name << ", rows short " << test::rowsShort(pager, stitcher.image(), 0, scroll);
        }

        // The watch misses one key: the one that takes the last line of
        // text out at the top, one inside the run, or the one that brings
        // the first line of text in at the bottom. The picture is exact, or
        // waits with the user told; never a line short in silence. (Inside
        // the run under a prompt that says nothing, a key changes no pixel:
        // no picture can show it.)
        const std::vector<int> missedKeys = silentPrompt ? std::vector<int> {120, 161} : std::vector<int> {120, 150, 161};
        for (const int missed : missedKeys) {
            FrameStitcher stitcher;
            stitcher.start(pager.frame(0));
            int scroll = 0;
            for (int key = 1; key <= 190; ++key) {
                scroll += pager.lineStep;
                stitcher.add(pager.frame(scroll), key == missed ? none : oneKey);
            }
            const test::CorpusVerdict verdict = test::judge(pager, stitcher.image(), 0, scroll, stitcher.endsShort());
            EXPECT_TRUE(verdict == test::CorpusVerdict::exact || verdict == test::CorpusVerdict::toldRefusal)
                << (silentPrompt ? "prompt says nothing" : "prompt counts") << ", key " << missed
                << " missed: rows short " << test::rowsShort(pager, stitcher.image(), 0, scroll) << ", told "
                << stitcher.endsShort();
        }
    }
}

// A terminal's cursor blinks after a pager's prompt, on the window's last
// line. The user scrolls by the wheel without a pause until the window shows
// nothing but lines that are all the same (or blank), so the cursor is first
// seen to blink there, then slowly, the cursor going off and on between
// clicks. A cursor that blinks, a block or a bar under its cell, is no move
// the watch missed: the capture never waits and the picture is exact.
TEST(FrameStitcher, aCursorBlinkingAfterAPromptOverRepeatingLinesNeverHoldsTheCaptureBack)
{
    const ScrollInput still {true, 0, 0, 0, false};
    const std::pair<bool, bool> pages[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto &[blank, underline] : pages) {
        ScrollingView on = test::corpusView(test::PageKind::identicalLines);
        on.cursorUnderline = underline;
        const int line = on.lineHeight;
        if (blank)
            QPainter(&on.page).fillRect(QRect(0, 120 * line, on.page.width(), 70 * line), Qt::white);
        ScrollingView off = on;
        off.cursorOff = true;
        const std::string name
            = std::string(blank ? "blank lines" : "identical lines") + (underline ? ", underline cursor" : ", block cursor");
        FrameStitcher stitcher;
        stitcher.start(on.frame(0));
        int scroll = 0;
        while (scroll < 120 * line) {
            scroll += on.wheelStep;
            stitcher.add(on.frame(scroll), wheel(1));
        }
        for (int click = 0; scroll < 240 * line; ++click) {
            // Off; off and on; off, on and off again.
            for (int blink = 1; blink <= click % 3 + 1; ++blink) {
                stitcher.add((blink % 2 == 1 ? off : on).frame(scroll), still);
                EXPECT_FALSE(stitcher.isLost()) << name << ", blink " << blink << " at " << scroll;
            }
            scroll += on.wheelStep;
            stitcher.add(on.frame(scroll), wheel(1));
            EXPECT_FALSE(stitcher.isLost()) << name << ", click at " << scroll;
        }
        EXPECT_EQ(test::judge(on, stitcher.image(), 0, scroll, stitcher.endsShort()), test::CorpusVerdict::exact)
            << name << ", rows short " << test::rowsShort(on, stitcher.image(), 0, scroll);
    }
}

// The pointer on a scroll bar lights its thumb where it stands, while the
// page stays: a press that missed the thumb as the capture begins, wheel
// clicks over the bar at the page's top or end, the pointer passing over it
// after a scroll. Over a page whose rows show once, that frame is no move:
// the capture goes on and its card never says rows were lost. So with a
// thumb too tall for a spot, over a short page, and on a web page at its
// top, where a blank band under its header fits at small moves too.
TEST(FrameStitcher, aThumbLitWhileThePageStaysIsNoMove)
{
    const ScrollInput press {true, 0, 0, 0, true};
    const ScrollInput none {true, 0, 0, 0, false};
    ScrollingView shortList = test::corpusView(test::PageKind::listWithScrollBar);
    shortList.page = shortList.page.copy(0, 0, shortList.page.width(), 1500);
    const std::pair<const char *, ScrollingView> pages[] = {
        {"browser", test::corpusView(test::PageKind::stickySidebar)},
        {"list", test::corpusView(test::PageKind::listWithScrollBar)},
        {"short list", shortList},
        {"web page", test::corpusView(test::PageKind::webLike)},
    };
    for (const auto &[pageName, page] : pages) {
        ScrollingView lit = page;
        lit.thumbLit = true;
        const int end = page.page.height() - page.viewport();
        const int step = page.wheelStep > 0 ? page.wheelStep : 60;
        const struct {
            const char *name;
            int scroll;
            ScrollInput input;
        } cases[] = {
            {"a press that missed the thumb, first", 0, press},
            {"wheel clicks up at the top, first", 0, wheel(-2)},
            {"the pointer over the bar", 6 * step, none},
            {"a press that missed the thumb", 6 * step, press},
            {"wheel clicks at the page's end", end, wheel(2)},
        };
        for (const auto &c : cases) {
            const std::string name = std::string(pageName) + ", " + c.name;
            FrameStitcher stitcher;
            stitcher.start(page.frame(0));
            int scroll = 0;
            while (scroll < c.scroll) {
                scroll = std::min(c.scroll, scroll + step);
                stitcher.add(page.frame(scroll), wheel(1));
            }
            stitcher.add(lit.frame(scroll), c.input);
            EXPECT_FALSE(stitcher.isLost()) << name;
            EXPECT_EQ(test::judge(page, stitcher.image(), 0, scroll, stitcher.endsShort()), test::CorpusVerdict::exact)
                << name;
        }
    }
}
