#include "scroll/FrameStitcher.h"

#include "support/AddressSpaceCap.h"
#include "support/DocumentPicture.h"
#include "support/ScrollCorpusRun.h"
#include "support/TextPage.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace framelark;
using framelark::test::documentPicture;
using framelark::test::largestDifference;
using framelark::test::ScrollingView;
using framelark::test::textPagePicture;
using framelark::test::withNoise;

namespace {

using Outcome = FrameStitcher::Outcome;

// Under a cap on the address space an allocation fails, and glibc's
// allocator says so by returning null; the address sanitizer's ends the
// process instead, unless told otherwise as the process starts. In the
// sanitized build, this runs the current test again in a child process so
// told, waits for it and checks that it passed: true there, and the test is
// done. False in the normal build and in that child, where the test runs.
bool ranInChildProcessWhereAllocationsMayFail()
{
#if defined(__SANITIZE_ADDRESS__)
    const QString childVariable = QStringLiteral("FRAMELARK_ALLOCATIONS_MAY_FAIL");
    if (qEnvironmentVariableIsSet(qPrintable(childVariable)))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        options + (options.isEmpty() ? QString() : QStringLiteral(":"))
            + QStringLiteral("allocator_may_return_null=1"));
    environment.insert(childVariable, QStringLiteral("1"));
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    const bool finished = child.waitForFinished(-1);
    const std::string output = child.readAll().toStdString();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the test failed in its child process:\n"
        << output;
    return true;
#else
    return false;
#endif
}

ScrollingView view(QSize size, int header = 0, int footer = 0)
{
    ScrollingView v {documentPicture(QSize(size.width(), 6000), 3), size};
    v.header = header;
    v.footer = footer;
    return v;
}

// A page of rendered text under a toolbar and over a status bar. The page
// is drawn when the test runs (see givesThePageBack).
ScrollingView textView(QSize size)
{
    return {QImage(), size, 40, 24};
}

ScrollingView withPage(ScrollingView v)
{
    if (v.page.isNull())
        v.page = textPagePicture(QSize(v.size.width(), 6000));
    return v;
}

struct Sequence {
    std::string name;
    ScrollingView view;
    std::vector<int> scrolls;
    int noise = 0;
};

class FrameStitcherTest : public ::testing::TestWithParam<Sequence>
{ };

// Writes both pictures next to the test's files, for a look when they differ.
void keep(const QImage &got, const QImage &expected, const std::string &name)
{
    got.save(test::testTempDir() + QStringLiteral("/%1-got.png").arg(QString::fromStdString(name)));
    expected.save(test::testTempDir() + QStringLiteral("/%1-expected.png").arg(QString::fromStdString(name)));
}

} // namespace

// Frames cut from a tall page as it scrolls down, up and not at all give the
// page back from the first frame's top to the last frame's bottom, with a
// fixed header and footer once each; under noise, every pixel within the
// noise of the page.
TEST_P(FrameStitcherTest, givesThePageBack)
{
    const Sequence &s = GetParam();
    // Text needs the application, which the cases are made before.
    const ScrollingView view = withPage(s.view);
    FrameStitcher stitcher;
    for (size_t i = 0; i < s.scrolls.size(); ++i) {
        QImage frame = view.frame(s.scrolls[i]);
        if (s.noise > 0)
            frame = withNoise(frame, s.noise, quint32(i + 1));
        if (i == 0) {
            stitcher.start(frame);
        } else {
            const FrameStitcher::Step step = stitcher.add(frame);
            EXPECT_NE(step.outcome, Outcome::notAligned) << "frame " << i;
        }
    }
    const QImage expected = view.stitched(s.scrolls.front(), s.scrolls.back());
    const QImage got = stitcher.image();
    ASSERT_EQ(got.size(), expected.size());
    const int difference = largestDifference(got, expected);
    EXPECT_LE(difference, s.noise);
    if (difference > s.noise)
        keep(got, expected, s.name);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FrameStitcherTest,
    ::testing::Values(Sequence {"down", view({800, 500}), {0, 90, 200, 310, 420, 555, 900}},
        Sequence {"downUpAndPauses", view({800, 500}), {0, 120, 120, 120, 260, 200, 200, 330, 301}},
        Sequence {"stickyHeaderAndFooter", view({900, 600}, 48, 32), {0, 100, 180, 180, 300, 250, 400, 520}},
        Sequence {"slowScrollingAddsUp", view({600, 400}), {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
        Sequence {"noise", view({800, 500}), {0, 77, 150, 150, 260, 230, 390}, 3},
        Sequence {"noiseWithStickyBars", view({900, 600}, 48, 32), {0, 60, 140, 100, 240}, 3},
        Sequence {"text", textView({800, 450}), {0, 150, 300, 300, 520, 480, 700, 703, 706, 900}},
        Sequence {"textUnderNoise", textView({800, 450}), {0, 150, 330, 250, 500}, 3}),
    [](const ::testing::TestParamInfo<Sequence> &info) { return info.param.name; });

TEST(FrameStitcher, countsTheFramesThatChangedThePicture)
{
    const ScrollingView v = view({600, 400});
    FrameStitcher stitcher;
    EXPECT_TRUE(stitcher.isEmpty());
    stitcher.start(v.frame(100));
    EXPECT_EQ(stitcher.frameCount(), 1);

    struct Step {
        int scroll;
        FrameStitcher::Step expected;
        int frameCount;
        int height;
    };
    const std::vector<Step> steps {
        {100, {Outcome::unchanged, 0}, 1, 400},
        {160, {Outcome::appended, 60}, 2, 460},
        {130, {Outcome::cropped, -30}, 3, 430},
        // Under the noise floor: left out, and still compared with 130...
        {133, {Outcome::unchanged, 3}, 3, 430},
        // ...so that the next frame adds all six rows.
        {136, {Outcome::appended, 6}, 4, 436},
        // No rows in common: skipped; the next frame is compared with 136.
        {2000, {Outcome::notAligned, 0}, 4, 436},
        {200, {Outcome::appended, 64}, 5, 500},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(stitcher.add(v.frame(step.scroll)), step.expected) << "scroll " << step.scroll;
        EXPECT_EQ(stitcher.frameCount(), step.frameCount) << "scroll " << step.scroll;
        EXPECT_EQ(stitcher.size(), QSize(600, step.height)) << "scroll " << step.scroll;
    }
    EXPECT_EQ(stitcher.image(), v.stitched(100, 200));

    stitcher.reset();
    EXPECT_TRUE(stitcher.isEmpty());
    EXPECT_TRUE(stitcher.image().isNull());
    // A frame that meets an empty stitcher seeds it without counting.
    EXPECT_EQ(stitcher.add(v.frame(0)).outcome, Outcome::seeded);
    EXPECT_EQ(stitcher.frameCount(), 0);
    EXPECT_EQ(stitcher.size(), QSize(600, 400));
}

TEST(FrameStitcher, cutsAtMostFourFifthsOfThePictureAtOnce)
{
    const ScrollingView v = view({600, 400});
    FrameStitcher exactly;
    exactly.start(v.frame(320));
    EXPECT_EQ(exactly.add(v.frame(0)), (FrameStitcher::Step {Outcome::cropped, -320}));
    EXPECT_EQ(exactly.size(), QSize(600, 80));

    FrameStitcher more;
    more.start(v.frame(321));
    EXPECT_EQ(more.add(v.frame(0)), (FrameStitcher::Step {Outcome::cropTooLarge, -321}));
    EXPECT_EQ(more.size(), QSize(600, 400));
}

TEST(FrameStitcher, stopsGrowingAtItsLimit)
{
    const ScrollingView v = view({500, 300});
    // Room for 1000 rows of 500 pixels.
    FrameStitcher stitcher(1000 * 500 * 4);
    stitcher.start(v.frame(0));
    int scroll = 0;
    FrameStitcher::Step step;
    while (step.outcome != Outcome::limitReached && scroll < 3000) {
        scroll += 200;
        step = stitcher.add(v.frame(scroll));
    }
    EXPECT_EQ(step.outcome, Outcome::limitReached);
    EXPECT_TRUE(stitcher.limitReached());
    EXPECT_EQ(stitcher.size(), QSize(500, 900));
    EXPECT_EQ(stitcher.add(v.frame(scroll + 100)).outcome, Outcome::limitReached);
    EXPECT_EQ(stitcher.image(), v.stitched(0, 600));

    EXPECT_GT(FrameStitcher::memoryBound(), 0);
    EXPECT_LE(FrameStitcher::memoryBound(), 512 * 1024 * 1024);
}

TEST(FrameStitcher, previewFitsItsBoundAndKeepsTheShape)
{
    const ScrollingView v = view({800, 500});
    FrameStitcher stitcher;
    QImage frame = v.frame(0);
    frame.setDevicePixelRatio(2);
    stitcher.start(frame);
    EXPECT_EQ(stitcher.image().devicePixelRatio(), 2);
    // Small enough: the picture itself.
    EXPECT_EQ(stitcher.preview({1000, 1000}), v.stitched(0, 0));

    for (int scroll = 300; scroll <= 3000; scroll += 300)
        stitcher.add(v.frame(scroll));
    ASSERT_EQ(stitcher.size(), QSize(800, 3500));
    const QImage tall = stitcher.preview({400, 800});
    EXPECT_EQ(tall.size(), QSize(183, 800));
    // Row by row as bright as a smooth scaling of the whole picture, where
    // rows out of place would be as far off as a line of text from a gap.
    const QImage smooth = stitcher.image().scaled(tall.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto rowBrightness = [](const QImage &image, int y) {
        double sum = 0;
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
        return sum / image.width();
    };
    double total = 0;
    for (int y = 0; y < tall.height(); ++y) {
        total += std::abs(rowBrightness(tall, y) - rowBrightness(smooth, y));
    }
    // (Two rows off gives about 25.)
    EXPECT_LT(total / tall.height(), 8.0);
}

// Three pages down in one go leaves nothing to join the frame to: it is left
// out, and so is every frame after it until the user scrolls back to where
// the picture ends; the picture then goes on from there without a seam.
TEST(FrameStitcher, aScrollTooFastIsNeverStitchedOver)
{
    const ScrollingView v = withPage(textView({800, 450}));
    FrameStitcher stitcher;
    stitcher.start(v.frame(0));
    EXPECT_EQ(stitcher.add(v.frame(200)).outcome, Outcome::appended);
    EXPECT_FALSE(stitcher.isLost());
    const QSize before = stitcher.size();

    for (const int far : {1200, 1900, 600}) {
        EXPECT_EQ(stitcher.add(v.frame(far)).outcome, Outcome::notAligned) << far;
        EXPECT_TRUE(stitcher.isLost()) << far;
        EXPECT_EQ(stitcher.size(), before) << far;
    }
    // Back within reach of the last frame taken in.
    EXPECT_EQ(stitcher.add(v.frame(450)).outcome, Outcome::appended);
    EXPECT_FALSE(stitcher.isLost());
    EXPECT_EQ(stitcher.add(v.frame(560)).outcome, Outcome::appended);
    const QImage expected = v.stitched(0, 560);
    const QImage got = stitcher.image();
    EXPECT_EQ(got, expected);
    if (got != expected)
        keep(got, expected, "tooFast");
}

namespace {

ScrollInput wheel(int clicks)
{
    return {true, clicks, 0, 0, false};
}

} // namespace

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

// A program moves its picture first and draws the rows that scrolled in
// after: a frame grabbed between the two shows old rows at the bottom. It
// fits where it moved, and its new rows wait for the next frame, which
// shows them drawn and replaces them; the picture has no doubled rows and
// the capture goes on.
TEST(FrameStitcher, aHalfDrawnFrameIsReplacedByTheNextOne)
{
    const ScrollingView page = withPage(textView({800, 450}));
    FrameStitcher stitcher;
    stitcher.start(page.frame(0));
    EXPECT_EQ(stitcher.add(page.frame(100)).outcome, Outcome::appended);
    EXPECT_EQ(stitcher.add(test::halfDrawnFrame(page, 100, 200)).outcome, Outcome::appended);
    EXPECT_EQ(stitcher.add(page.frame(300)), (FrameStitcher::Step {Outcome::appended, 200}));
    EXPECT_FALSE(stitcher.isLost());
    EXPECT_EQ(stitcher.add(page.frame(380)).outcome, Outcome::appended);
    const QImage expected = page.stitched(0, 380);
    const QImage got = stitcher.image();
    EXPECT_EQ(got, expected);
    if (got != expected)
        keep(got, expected, "halfDrawn");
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

// A picture whose memory cannot be had in one piece comes in parts, top
// down, that together are the whole picture: as tall as memory allows, and
// where even a small part cannot be had, the rows as they are kept.
TEST(FrameStitcher, aPictureTooLargeForOnePieceComesInParts)
{
    if (ranInChildProcessWhereAllocationsMayFail())
        return;
    const ScrollingView v = view({1000, 500});
    const QImage whole = v.stitched(0, 5200);
    const struct {
        const char *room;
        size_t headroom;
    } cases[] = {
        {"a little more than half the picture", size_t(whole.sizeInBytes()) * 6 / 10},
        {"none", 0},
    };
    for (const auto &c : cases) {
        FrameStitcher stitcher;
        stitcher.start(v.frame(0));
        for (int scroll = 400; scroll <= 5200; scroll += 400)
            stitcher.add(v.frame(scroll));
        ASSERT_EQ(stitcher.size(), whole.size());
        QList<QImage> parts;
        {
            const AddressSpaceCap cap(c.headroom);
            parts = stitcher.takePicture();
        }
        ASSERT_GT(parts.size(), 1) << c.room;
        EXPECT_TRUE(stitcher.isEmpty());
        int top = 0;
        for (const QImage &part : parts) {
            EXPECT_EQ(part, whole.copy(0, top, whole.width(), part.height())) << c.room << ": " << top;
            top += part.height();
        }
        EXPECT_EQ(top, whole.height()) << c.room;
    }

    // Room enough: one piece.
    FrameStitcher small;
    small.start(v.frame(0));
    small.add(v.frame(300));
    EXPECT_EQ(small.takePicture(), QList<QImage> {v.stitched(0, 300)});
}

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
        {PageKind::documentPages, ScrollPattern::slowWheel, exact},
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

// Frames of the top of a window (something stood over its bottom rows) join
// as any; a last frame of the whole window ends the picture with the rows
// under them, as they stand under the page's end, the status bar included.
// A move it shows is joined first; where it does not fit, or a frame of the
// top comes after it, the picture ends with the frames' rows alone.
TEST(FrameStitcher, aLastFrameOfTheWholeRegionBringsTheRowsUnderTheFrames)
{
    const ScrollingView window = view({800, 500}, 40, 24);
    constexpr int under = 60;
    auto top = [&](int scroll) { return window.frame(scroll).copy(0, 0, 800, 500 - under); };
    const struct {
        const char *name;
        std::vector<int> scrolls;
        int last;
        // Where the picture ends as the window showed it; -1: at the frames'
        // last row.
        int endsAt;
    } cases[] = {
        {"still", {0, 120, 260}, 260, 260},
        {"moved since the last frame", {0, 120, 260}, 340, 340},
        {"up since the last frame", {0, 120, 260}, 200, 200},
        {"never scrolled", {0}, 0, 0},
        {"fits nowhere", {0, 120, 260}, 2000, -1},
    };
    for (const auto &c : cases) {
        FrameStitcher stitcher;
        stitcher.start(top(c.scrolls.front()));
        for (size_t i = 1; i < c.scrolls.size(); ++i)
            stitcher.add(top(c.scrolls[i]));
        stitcher.finish(window.frame(c.last));
        if (c.endsAt >= 0) {
            EXPECT_TRUE(stitcher.endsWithRowsBelowFrames()) << c.name;
            EXPECT_EQ(stitcher.image(), window.stitched(0, c.endsAt)) << c.name;
        } else {
            EXPECT_FALSE(stitcher.endsWithRowsBelowFrames()) << c.name;
            EXPECT_EQ(stitcher.image(), window.stitched(0, c.scrolls.back()).copy(0, 0, 800, 500 - under + 260))
                << c.name;
        }
    }

    // A frame of the top after it: the rows under the frames go again.
    FrameStitcher stitcher;
    stitcher.start(top(0));
    stitcher.finish(window.frame(120));
    stitcher.add(top(200));
    EXPECT_FALSE(stitcher.endsWithRowsBelowFrames());
    EXPECT_EQ(stitcher.image(), window.stitched(0, 200).copy(0, 0, 800, 500 - under + 200));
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
