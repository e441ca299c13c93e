#include "imaging/ImageRegistration.h"

#include "support/DocumentPicture.h"
#include "support/ScrollCorpus.h"
#include "support/TextPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace framelark;
using framelark::test::documentPicture;
using framelark::test::ScrollingView;
using framelark::test::textPagePicture;
using framelark::test::withNoise;

namespace {

struct Case {
    std::string name;
    ScrollingView view;
    int earlierScroll = 0;
    int laterScroll = 0;
    int noise = 0;
    // None: the pictures cannot be aligned.
    std::optional<int> offset;
};

ScrollingView plain(QSize size)
{
    return {documentPicture(QSize(size.width(), 4000)), size};
}

ScrollingView withBars(QSize size, int header, int footer, int sidebar = 0, int scrollBar = 0)
{
    ScrollingView view = plain(size);
    view.header = header;
    view.footer = footer;
    view.sidebar = sidebar;
    view.scrollBar = scrollBar;
    return view;
}

// Rendered text: rows repeat all over the page (line gaps, empty lines, the
// blank right half), unlike the speckled page. In the table's cases the page
// is left null and drawn when the test runs: drawing text needs the
// application, and the cases are made before it.
ScrollingView text(QSize size, int header = 0, int footer = 0, int sidebar = 0, int scrollBar = 0)
{
    return {QImage(), size, header, footer, sidebar, scrollBar};
}

ScrollingView withPage(ScrollingView view)
{
    if (view.page.isNull())
        view.page = textPagePicture(QSize(view.size.width(), 6000));
    return view;
}

class ImageRegistrationTest : public ::testing::TestWithParam<Case>
{
};

} // namespace

// Content that moved up (the user scrolled down) gives a positive offset: row
// y of the later picture shows row y + offset of the earlier one.
TEST_P(ImageRegistrationTest, findsHowFarTheContentMoved)
{
    const Case &c = GetParam();
    const ScrollingView view = withPage(c.view);
    QImage earlier = view.frame(c.earlierScroll);
    QImage later = view.frame(c.laterScroll);
    if (c.noise > 0) {
        earlier = withNoise(earlier, c.noise, 1);
        later = withNoise(later, c.noise, 2);
    }
    const std::optional<VerticalAlignment> alignment = alignVertically(earlier, later);
    ASSERT_EQ(alignment.has_value(), c.offset.has_value());
    if (!c.offset)
        return;
    EXPECT_EQ(alignment->offset, *c.offset);
    if (*c.offset != 0) {
        // The fixed bands are found, and at most a line's blank gap beside them.
        const int gap = c.view.page.isNull() ? test::textPageLineHeight : 5;
        EXPECT_GE(alignment->fixedTop, c.view.header);
        EXPECT_LE(alignment->fixedTop, c.view.header + gap);
        EXPECT_GE(alignment->fixedBottom, c.view.footer);
        EXPECT_LE(alignment->fixedBottom, c.view.footer + gap);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ImageRegistrationTest,
    ::testing::Values(Case {"scrolledDown", plain({800, 500}), 0, 120, 0, 120},
        Case {"scrolledUp", plain({800, 500}), 300, 243, 0, -57},
        Case {"scrolledDownByOneRow", plain({800, 500}), 40, 41, 0, 1},
        Case {"notMoved", plain({800, 500}), 200, 200, 0, 0},
        Case {"almostAWholeViewport", plain({600, 400}), 0, 380, 0, 380},
        Case {"stickyHeaderAndFooter", withBars({900, 600}, 48, 32), 100, 190, 0, 90},
        Case {"headerTallerThanTheMove", withBars({900, 600}, 200, 0), 100, 130, 0, 30},
        Case {"sidebarAndScrollBar", withBars({1000, 600}, 40, 24, 180, 16), 500, 564, 0, 64},
        Case {"noise", plain({800, 500}), 0, 77, 3, 77},
        Case {"noiseWithStickyBars", withBars({900, 600}, 48, 32), 100, 150, 3, 50},
        Case {"noiseScrolledUp", plain({800, 500}), 600, 470, 3, -130},
        Case {"noCommonRows", plain({800, 500}), 0, 1500, 0, std::nullopt},
        Case {"noCommonRowsUnderNoise", plain({800, 500}), 0, 1500, 3, std::nullopt},
        Case {"textScrolledDown", text({800, 450}), 1000, 1171, 0, 171},
        Case {"textScrolledUp", text({800, 450}), 1000, 700, 0, -300},
        Case {"textWithBars", text({900, 500}, 40, 24, 120, 16), 2000, 2090, 0, 90},
        Case {"textWithBarsUnderNoise", text({900, 500}, 40, 24, 120, 16), 2000, 2090, 3, 90},
        Case {"textUpUnderNoise", text({800, 450}), 1000, 860, 3, -140}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(ImageRegistration, aCaretThatBlinkedIsNotAMove)
{
    const ScrollingView view = plain({800, 500});
    const QImage earlier = view.frame(100);
    QImage later = earlier.copy();
    for (int y = 200; y < 216; ++y)
        later.setPixel(300, y, qRgb(0, 0, 0));
    EXPECT_EQ(alignVertically(earlier, later), VerticalAlignment {});
}

TEST(ImageRegistration, picturesWithNothingToAlignByOrOfDifferentSizes)
{
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    QImage grey(400, 300, QImage::Format_RGB32);
    grey.fill(qRgb(240, 240, 240));
    EXPECT_EQ(alignVertically(white, grey), std::nullopt);
    // A blank page under noise: nothing that moved shows.
    EXPECT_EQ(alignVertically(withNoise(white, 3, 1), withNoise(white, 3, 2)), VerticalAlignment {});

    const QImage page = documentPicture({400, 600});
    EXPECT_EQ(alignVertically(page.copy(0, 0, 400, 300), page.copy(0, 50, 400, 301)), std::nullopt);
    EXPECT_EQ(alignVertically(QImage(), page), std::nullopt);
}

TEST(ImageRegistration, picturesInOtherFormatsAreCompared)
{
    const QImage page = documentPicture({400, 900});
    const QImage earlier = page.copy(0, 0, 400, 300).convertToFormat(QImage::Format_RGB888);
    const QImage later = page.copy(0, 45, 400, 300).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(alignVertically(earlier, later).has_value());
    EXPECT_EQ(alignVertically(earlier, later)->offset, 45);
}

// A scroll too fast for two frames to share any rows (several pages in one
// go) gives no offset at all, never a guess: rows of rendered text look much
// alike from line to line, and a wrong offset would stitch a seam nobody
// sees. Frames that share enough rows still give theirs.
TEST(ImageRegistration, framesOfTextThatShareNoRowsAreNeverAligned)
{
    struct View {
        const char *name;
        ScrollingView view;
    };
    ScrollingView dark = withPage(text({800, 450}));
    dark.page.invertPixels();
    const View views[] = {
        {"plain", withPage(text({800, 450}))},
        {"dark", dark},
        {"with bars", withPage(text({800, 450}, 40, 24, 120, 16))},
    };
    for (const View &v : views) {
        const int viewport = v.view.viewport();
        for (const int start : {400, 2333}) {
            const QImage earlier = v.view.frame(start);
            for (int jump = viewport; jump <= viewport + 360; jump += 18) {
                for (const int sign : {1, -1}) {
                    const std::optional<VerticalAlignment> alignment
                        = alignVertically(earlier, v.view.frame(start + sign * jump));
                    EXPECT_FALSE(alignment.has_value())
                        << v.name << ", from " << start << " by " << sign * jump << ": " << alignment->offset;
                }
            }
            for (const int shared : {100, 250}) {
                const int moved = viewport - shared;
                const std::optional<VerticalAlignment> alignment = alignVertically(earlier, v.view.frame(start + moved));
                ASSERT_TRUE(alignment.has_value()) << v.name << ", sharing " << shared;
                EXPECT_EQ(alignment->offset, moved) << v.name << ", sharing " << shared;
            }
        }
    }
    // Under noise the rows are compared by brightness: the same holds.
    const ScrollingView noisy = withPage(text({800, 450}, 40, 24, 120, 16));
    for (const int jump : {noisy.viewport() + 30, noisy.viewport() + 200}) {
        const QImage earlier = withNoise(noisy.frame(1000), 3, 1);
        const QImage later = withNoise(noisy.frame(1000 + jump), 3, 2);
        EXPECT_EQ(alignVertically(earlier, later), std::nullopt) << jump;
    }
}

// Pages built from repeating parts: a placement is made only where every
// column of the moving part agrees, so the one column that differs (a line's
// number) rules out an offset that all the others back; where the parts are
// the same throughout, every placement that fits is listed and none is
// chosen; and flat colour with a few marks is placed by its bands' edges.
TEST(ImageRegistration, repeatingContentIsPlacedOnlyWhereItFitsAlone)
{
    using framelark::test::corpusView;
    using framelark::test::PageKind;
    // A single Page Down sharing 44 rows, on lines alike but for a number.
    const ScrollingView lines = corpusView(PageKind::similarLines);
    const int page = lines.viewport() - 44;
    for (const int start : {0, 1007, 2500}) {
        const std::optional<VerticalAlignment> alignment
            = alignVertically(lines.frame(start), lines.frame(start + page));
        ASSERT_TRUE(alignment.has_value()) << start;
        EXPECT_EQ(alignment->offset, page) << start;
    }

    // Inside a table of identical rows taller than the window.
    const ScrollingView table = corpusView(PageKind::identicalRows);
    const int inTable = 2 * test::textPageLineHeight + 200;
    const std::vector<Placement> placements = placeVertically(table.frame(inTable), table.frame(inTable + 60));
    int proven = 0;
    bool trueOneListed = false;
    for (const Placement &placement : placements) {
        proven += placement.proven ? 1 : 0;
        trueOneListed = trueOneListed || (placement.proven && placement.alignment.offset == 60);
    }
    EXPECT_GT(proven, 1);
    EXPECT_TRUE(trueOneListed);
    EXPECT_EQ(alignVertically(table.frame(inTable), table.frame(inTable + 60)), std::nullopt);

    // Bands of flat colour, 60 rows a wheel click.
    const ScrollingView bands = corpusView(PageKind::flatColour);
    for (int scroll = 0; scroll < 2000; scroll += 60) {
        const std::optional<VerticalAlignment> alignment = alignVertically(bands.frame(scroll), bands.frame(scroll + 60));
        ASSERT_TRUE(alignment.has_value()) << scroll;
        EXPECT_EQ(alignment->offset, 60) << scroll;
    }
}

// A heading's number is the one difference between the sections of a
// template: a frame several sections further down shares no rows with the
// earlier one, and the offset that puts one heading over the other, which
// every other column backs, is still no placement. The same for lines alike
// but for their numbers, a little more than a window further down, where
// most columns back an offset that puts other lines over each other.
TEST(ImageRegistration, aSectionsNumberRulesOutTheSectionsBelow)
{
    const ScrollingView lines = test::corpusView(test::PageKind::similarLines);
    for (const int start : {703, 888, 2035}) {
        const int beyond = lines.viewport() + 154;
        EXPECT_EQ(alignVertically(lines.frame(start), lines.frame(start + beyond)), std::nullopt) << start;
    }

    const ScrollingView table = test::corpusView(test::PageKind::identicalRows);
    const int section = (2 + 80 + 3) * test::textPageLineHeight;
    // Section 2's heading 40 rows down the window, then section 5's 15 rows.
    const QImage earlier = table.frame(section - 40);
    for (const int sections : {1, 3}) {
        const QImage later = table.frame(section - 15 + sections * section);
        EXPECT_EQ(alignVertically(earlier, later), std::nullopt) << sections;
        for (const Placement &placement : placeVertically(earlier, later))
            EXPECT_FALSE(placement.proven) << sections << ": " << placement.alignment.offset;
    }
}

// Whole windows of programs: what stays beside the page (a sidebar that
// scrolled and stuck, a scroll bar under the window's buttons, a page's fixed
// bar and the shadow it casts, a pager's prompt, a list's focus ring on its
// top line) is left out of the placement and said to stay, to the pixel.
TEST(ImageRegistration, whatStaysAroundThePageIsLeftOut)
{
    using test::PageKind;
    struct WindowCase {
        const char *name;
        PageKind kind;
        int from;
        int to;
        // The least fixed rows at the top and bottom, and columns at the left
        // and right, the alignment must give; and the most columns, short of
        // the page's content.
        int top;
        int bottom;
        int left;
        int right;
        int mostLeft;
        int mostRight;
    };
    const WindowCase cases[] = {
        // The sidebar moves 100 rows with the page, then sticks.
        {"sidebar sticking", PageKind::stickySidebar, 60, 180, 56, 4, 100, 9, 180, 15},
        {"sidebar stuck", PageKind::stickySidebar, 400, 520, 56, 4, 100, 9, 180, 15},
        {"fixed bar with its shadow", PageKind::fixedTopBar, 300, 420, 56 + 40 + 3, 4, 0, 9, 0, 15},
        {"pager's prompt", PageKind::terminal, 130, 195, 2, 2 + 13, 0, 0, 0, 0},
        // The ring's sides stay too, beside the lines.
        {"list paged down", PageKind::listWithScrollBar, 0, 400, 2, 2, 0, 9, 4, 16},
    };
    for (const WindowCase &c : cases) {
        const ScrollingView window = test::corpusView(c.kind);
        const std::optional<VerticalAlignment> alignment = alignVertically(window.frame(c.from), window.frame(c.to));
        ASSERT_TRUE(alignment.has_value()) << c.name;
        EXPECT_EQ(alignment->offset, c.to - c.from) << c.name;
        EXPECT_GE(alignment->fixedTop, c.top) << c.name;
        EXPECT_GE(alignment->fixedBottom, c.bottom) << c.name;
        EXPECT_LE(alignment->fixedBottom, c.bottom + test::textPageLineHeight) << c.name;
        EXPECT_GE(alignment->fixedLeft, c.left) << c.name;
        EXPECT_LE(alignment->fixedLeft, c.mostLeft) << c.name;
        EXPECT_GE(alignment->fixedRight, c.right) << c.name;
        EXPECT_LE(alignment->fixedRight, c.mostRight) << c.name;
    }
}

// Content that stays the same or repeats under a thumb or a prompt that
// changed: every move the content allows is listed, the true one among
// them, and no move is chosen alone (a prompt's digit that changed may be a
// caret that blinked: no move then); the thumb alone places nothing.
TEST(ImageRegistration, aThumbOrAPromptOverRepeatingContentPlacesNothingAlone)
{
    using test::PageKind;
    const struct {
        const char *name;
        PageKind kind;
        int from;
        int to;
    } cases[] = {
        {"identical lines", PageKind::identicalLines, 1560, 1625},
        {"blank stretch", PageKind::blankStretchInWindow, 1600, 1720},
    };
    for (const auto &c : cases) {
        const ScrollingView window = test::corpusView(c.kind);
        const QImage earlier = window.frame(c.from);
        const QImage later = window.frame(c.to);
        const std::vector<Placement> placements = placeVertically(earlier, later);
        EXPECT_TRUE(std::any_of(placements.begin(), placements.end(),
            [&](const Placement &p) { return p.alignment.offset == c.to - c.from; }))
            << c.name;
        const std::optional<VerticalAlignment> alone = alignVertically(earlier, later);
        EXPECT_TRUE(!alone || alone->offset == 0) << c.name;
    }
}

// A word processor places its lines one by one, so after a move some of
// them stand a row below where the move puts the rest: the move still fits,
// and is the one placement; an offset a row from it, where most rows are a
// row off, never is.
TEST(ImageRegistration, linesARowOffWhereTheMovePutsThemStillPlaceIt)
{
    const ScrollingView page = test::corpusView(test::PageKind::wordProcessor);
    int rounded = 0;
    for (int from = 0; from < 2000; from += 152)
        for (const int moved : {48, 56, 104, 200}) {
            const int to = from + moved;
            for (int line = from / page.roundedLines; line * page.roundedLines < to + page.viewport(); ++line)
                rounded += page.lineLow(line, from) != page.lineLow(line, to) ? 1 : 0;
            const std::optional<VerticalAlignment> alignment = alignVertically(page.frame(from), page.frame(to));
            ASSERT_TRUE(alignment.has_value()) << from << " to " << to;
            EXPECT_EQ(alignment->offset, moved) << from << " to " << to;
        }
    // The page's lines did land a row off in these frames.
    EXPECT_GT(rounded, 20);
}

// A document viewer's page breaks look alike, and a band of one colour
// between blank rows fits any other like it: a frame whose only marks are a
// break between blank pages proves no placement, where a band of colour
// taller than that is still placed by its edges. Cards alike but for their
// titles fit across the few rows one frame shows at its edge and the other
// shows again: the true move, over rows each frame shows once, is the one.
TEST(ImageRegistration, aPageBreakOrARepeatedPartProvesNoPlacement)
{
    const ScrollingView viewer = test::corpusView(test::PageKind::documentPages);
    // The break under the first page at row 366 of the one, under the blank
    // second page at row 400 of the other.
    const QImage underFirst = viewer.frame(640);
    const QImage underSecond = viewer.frame(1618);
    for (const Placement &placement : placeVertically(underFirst, underSecond))
        EXPECT_FALSE(placement.proven) << placement.alignment.offset;
    EXPECT_EQ(alignVertically(underFirst, underSecond), std::nullopt);
    // The same frames a wheel click apart, over the pages' text.
    for (const int from : {2120, 3300}) {
        const std::optional<VerticalAlignment> alignment
            = alignVertically(viewer.frame(from), viewer.frame(from + 120));
        ASSERT_TRUE(alignment.has_value()) << from;
        EXPECT_EQ(alignment->offset, 120) << from;
    }

    // Two wheel clicks over a browser's page of cards.
    const ScrollingView browser = test::corpusView(test::PageKind::stickySidebar);
    const std::optional<VerticalAlignment> alignment = alignVertically(browser.frame(3720), browser.frame(3960));
    ASSERT_TRUE(alignment.has_value());
    EXPECT_EQ(alignment->offset, 240);
}
