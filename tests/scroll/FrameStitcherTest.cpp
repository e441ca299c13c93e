#include "FrameStitcherFixture.h"

#include "scroll/FrameStitcher.h"

#include "support/AddressSpaceCap.h"
#include "support/DocumentPicture.h"
#include "support/ScrollCorpus.h"
#include "support/TextFixture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace framelark;
using framelark::test::keep;
using framelark::test::largestDifference;
using framelark::test::Outcome;
using framelark::test::ScrollingView;
using framelark::test::textView;
using framelark::test::view;
using framelark::test::withNoise;
using framelark::test::withPage;

namespace {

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

struct Sequence {
    std::string name;
    ScrollingView view;
    std::vector<int> scrolls;
    int noise = 0;
};

class FrameStitcherTest : public ::testing::TestWithParam<Sequence>
{ };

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

// An editor in a terminal over a file whose lines all begin with the same
// letter (numbers with leading zeros), its block cursor on the first cell of
// the top line wherever the lines scroll to, moved by a key of its own a few
// lines at a time: the column of those first letters follows the page but
// where the cursor stands, and is no sidebar to fill with one colour. Every
// line keeps its first letter in the picture.
TEST(FrameStitcher, aCursorOnTheTopLinesFirstCellLeavesTheLinesTheirFirstLetter)
{
    constexpr int line = 19;
    constexpr int lines = 200;
    constexpr QSize window(600, 30 * line);
    QImage page(window.width(), lines * line, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font(test::TextFixture::fontFamily());
    font.setPixelSize(14);
    const int ascent = QFontMetrics(font, &page).ascent();
    QRect firstCell;
    {
        QPainter painter(&page);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines; ++i)
            painter.drawText(2, i * line + 2 + ascent,
                QStringLiteral("%1 entry %2").arg(i + 1, 4, 10, QLatin1Char('0')).arg((i * 7919) % 1000));
        firstCell = QRect(2, 0, QFontMetrics(font, &page).horizontalAdvance(QLatin1Char('0')), line);
    }
    // The window at `scroll`, the cursor drawn over the top line's first
    // cell in reverse.
    auto frame = [&](int scroll) {
        QImage shown = page.copy(0, scroll, window.width(), window.height());
        for (int y = firstCell.top(); y <= firstCell.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
            for (int x = firstCell.left(); x <= firstCell.right(); ++x)
                row[x] = qRgb(255 - qRed(row[x]), 255 - qGreen(row[x]), 255 - qBlue(row[x]));
        }
        return shown;
    };
    constexpr int keysMove = 3 * line;
    constexpr int last = 14 * keysMove;
    FrameStitcher stitcher;
    stitcher.start(frame(0));
    for (int scroll = keysMove; scroll <= last; scroll += keysMove)
        ASSERT_EQ(stitcher.add(frame(scroll), ScrollInput {true, 0, 0, 0, true}).offset, keysMove) << scroll;
    EXPECT_FALSE(stitcher.endsShort());
    // The first frame, its cursor and all, then the page's lines.
    QImage expected = page.copy(0, 0, window.width(), last + window.height());
    QPainter(&expected).drawImage(0, 0, frame(0));
    const QImage got = stitcher.image();
    EXPECT_EQ(got, expected);
    if (got != expected)
        keep(got, expected, "cursorOnTheFirstCell");
}
