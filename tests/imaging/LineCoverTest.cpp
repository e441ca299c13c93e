#include "imaging/LineCover.h"

#include "support/UiTextCorpus.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;
using framelark::test::UiTextCorpus;

namespace {

const QColor lightPage = Qt::white;
const QColor darkPage(0x1e, 0x1f, 0x22);

struct Drawn {
    QImage image;
    QRect ink; // every pixel that differs from the page
};

// `lines` on a page of their own, the first standing on row `baseline`,
// each next `pitch` rows lower.
Drawn draw(const QStringList &lines, const QString &family, int pixelSize, bool dark, int baseline, int pitch)
{
    const QColor page = dark ? darkPage : lightPage;
    Drawn d {QImage(pixelSize * 30, baseline + pitch * int(lines.size()) + pixelSize * 2, QImage::Format_RGB32), {}};
    d.image.fill(page);
    {
        QPainter painter(&d.image);
        QFont font(family);
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x24, 0x29, 0x2f));
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPoint(pixelSize, baseline + pitch * int(i)), lines[i]);
    }
    for (int y = 0; y < d.image.height(); ++y)
        for (int x = 0; x < d.image.width(); ++x)
            if (d.image.pixel(x, y) != page.rgb())
                d.ink |= QRect(x, y, 1, 1);
    return d;
}

// The corpus's fonts, every one of them: a test that left out the ones
// missing here would pass on fewer fonts than it passes on elsewhere.
QList<UiTextCorpus::Setup> faces()
{
    EXPECT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    return UiTextCorpus::fonts();
}

} // namespace

const QStringList lowerCaseLines = {"Name: oxen", "Name: kitten", "Name: gypsum", "Name: jiujitsu", "Name: Bradley",
    "Name: query", "Name: awesome", "Name: fluffy", "Code: 0000", "Code: 1478", "Code: 3690", "Code: 1111",
    "Mail: ann@oxen.io", "Mail: jiujitsu@gypsy.org", "Mail: kitten@all.de", "Sent to sam and ann"};
const QStringList capitalLines = {"+44 20 7946 0958", "INV-2024-0193", "AKIA4EXAMPLE7KEY"};

// Lines of one font and size that hold small letters give a cover the same
// rows whatever else they hold: capitals, ascenders, descenders, digits,
// round letters or flat ones; and the rows hold every pixel of the line.
TEST(LineCoverTest, RowsFollowTheFontNotTheLetters)
{
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {13, 14, 15, 16, 20, 24, 32}) {
            for (const bool dark : {false, true}) {
                std::optional<QRect> first;
                for (const QString &text : lowerCaseLines) {
                    const std::string line = font.family.toStdString() + " " + std::to_string(size)
                        + (dark ? " px dark: " : " px light: ") + text.toStdString();
                    const Drawn d = draw({text}, font.family, size, dark, size * 3, 0);
                    const QRect box = d.ink.adjusted(-2, -2, 2, 2);
                    const std::optional<LineCover::Letters> letters = LineCover::lettersOf(d.image, box);
                    if (!letters) {
                        ADD_FAILURE() << line << ": no letters found";
                        continue;
                    }
                    const QRect rows = LineCover::rows(d.image, box, *letters, 2, 2);
                    EXPECT_TRUE(rows.contains(d.ink)) << line;
                    if (!first)
                        first = rows;
                    EXPECT_EQ(rows.top(), first->top()) << line;
                    EXPECT_EQ(rows.bottom(), first->bottom()) << line;
                }
            }
        }
    }
}

// A line with nothing near it above or below, in text small enough for
// the reach asked for: its rows are that reach around the baseline, the
// same for a line of capitals and digits alone (whose small letters'
// height is only a guess) as for one of small letters, at every size, in
// serif and fixed-width faces at 11 and 12 pixels too, light and dark.
TEST(LineCoverTest, ALoneLinesRowsAreTheReachWhateverItsLettersAndSize)
{
    const LineCover::Reach least {0, 40, 0, 20};
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {11, 12, 13, 14, 16, 20, 24}) {
            for (const bool dark : {false, true}) {
                std::optional<QRect> first;
                for (const QStringList &group : {lowerCaseLines, capitalLines})
                    for (const QString &text : group) {
                        const std::string line = font.family.toStdString() + " " + std::to_string(size)
                            + (dark ? " px dark: " : " px light: ") + text.toStdString();
                        const Drawn d = draw({text}, font.family, size, dark, 60, 0);
                        const QRect box = d.ink.adjusted(-2, -2, 2, 2);
                        const std::optional<LineCover::Letters> letters = LineCover::lettersOf(d.image, box);
                        if (!letters) {
                            ADD_FAILURE() << line << ": no letters found";
                            continue;
                        }
                        const QRect rows = LineCover::rows(d.image, box, *letters, 2, 2, least);
                        EXPECT_TRUE(rows.contains(d.ink)) << line;
                        if (!first)
                            first = rows;
                        EXPECT_EQ(rows.top(), first->top()) << line;
                        EXPECT_EQ(rows.bottom(), first->bottom()) << line;
                    }
            }
        }
    }
}

// A line of digits stands on its baseline, not on the bars of its 4s and
// 2s, which end more of its columns than the baseline does where it holds
// several, nor finds no letters at all: it gets the rows of a line of small
// letters.
TEST(LineCoverTest, ALineOfDigitsStandsOnItsBaselineNotOnTheBarsOfItsFours)
{
    const LineCover::Reach least {0, 40, 0, 20};
    const QStringList digitLines = {"+44 36 4351 8649", "+44 35 2240 4533", "+44 34 0546 6263",
        "4242 2424", "+44 08 6440 8953"};
    for (const UiTextCorpus::Setup &font : faces())
        for (const int size : {13, 16, 20, 24, 28, 32})
            for (const bool dark : {false, true}) {
                const auto rowsOf = [&](const QString &text) -> std::optional<QRect> {
                    const Drawn d = draw({text}, font.family, size, dark, 60, 0);
                    const QRect box = d.ink.adjusted(-2, -2, 2, 2);
                    const std::optional<LineCover::Letters> letters = LineCover::lettersOf(d.image, box);
                    if (!letters)
                        return std::nullopt;
                    return LineCover::rows(d.image, box, *letters, 2, 2, least);
                };
                const std::optional<QRect> words = rowsOf(QStringLiteral("Name: oxen"));
                ASSERT_TRUE(words);
                for (const QString &text : digitLines) {
                    const std::string line = font.family.toStdString() + " " + std::to_string(size)
                        + (dark ? " px dark: " : " px light: ") + text.toStdString();
                    const std::optional<QRect> digits = rowsOf(text);
                    if (!digits) {
                        ADD_FAILURE() << line << ": no letters found";
                        continue;
                    }
                    EXPECT_EQ(digits->top(), words->top()) << line;
                    EXPECT_EQ(digits->bottom(), words->bottom()) << line;
                }
            }
}

// Between the lines of a paragraph or a list the rows run to the lines
// above and below, a gap short of their ink: a line of digits and capitals
// alone (a phone number, a key) gets the rows a line of small letters
// does, and no pixel of its neighbours.
TEST(LineCoverTest, RowsBetweenOtherLinesAreThePagesWhateverTheLetters)
{
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {11, 13, 16, 24}) {
            for (const bool dark : {false, true}) {
                const int pitch = size * 5 / 4 + 1;
                std::optional<QRect> first;
                for (const QStringList &group : {lowerCaseLines, capitalLines})
                    for (const QString &text : group) {
                        const std::string line = font.family.toStdString() + " " + std::to_string(size)
                            + (dark ? " px dark: " : " px light: ") + text.toStdString();
                        const QStringList block = {"Sent by jim", text, "Quiet joy in a big jigsaw"};
                        const Drawn all = draw(block, font.family, size, dark, size * 3, pitch);
                        const Drawn own = draw({"", text}, font.family, size, dark, size * 3, pitch);
                        const QRect box = own.ink.adjusted(-2, -2, 2, 2);
                        const std::optional<LineCover::Letters> letters = LineCover::lettersOf(all.image, box);
                        if (!letters) {
                            ADD_FAILURE() << line << ": no letters found";
                            continue;
                        }
                        const QRect rows = LineCover::rows(all.image, box, *letters, 2, 2);
                        EXPECT_TRUE(rows.contains(own.ink)) << line;
                        for (const QString &other : {block[0], block[2]}) {
                            const Drawn neighbour = draw(
                                {other == block[0] ? other : "", "", other == block[2] ? other : ""}, font.family,
                                size, dark, size * 3, pitch);
                            EXPECT_FALSE(rows.intersects(neighbour.ink)) << line << " takes in " << other.toStdString();
                        }
                        if (!first)
                            first = rows;
                        EXPECT_EQ(rows.top(), first->top()) << line;
                        EXPECT_EQ(rows.bottom(), first->bottom()) << line;
                    }
            }
        }
    }
}

// No letters where no line stands: a blank page, a photo-like block, a lone
// dash.
TEST(LineCoverTest, NoLettersWithoutALine)
{
    QImage blank(200, 60, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(LineCover::lettersOf(blank, QRect(10, 10, 100, 30)), std::nullopt);

    QImage block = blank;
    QPainter(&block).fillRect(QRect(20, 15, 40, 30), QColor(40, 90, 160));
    EXPECT_EQ(LineCover::lettersOf(block, QRect(10, 10, 100, 40)), std::nullopt);

    QImage dash = blank;
    QPainter(&dash).fillRect(QRect(20, 30, 12, 2), Qt::black);
    EXPECT_EQ(LineCover::lettersOf(dash, QRect(10, 10, 100, 40)), std::nullopt);
}

// A box that ends inside a glyph grows to hold the glyph's ink and its
// smoothed edge; the next word on the line, the line below and a border a
// gap away stay out.
TEST(LineCoverTest, ABoxTakesInTheInkOfItsGlyphsAndNothingElse)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Drawn comma = draw({"Rivoli,"}, "DejaVu Sans", 24, dark, 72, 0);
        const Drawn word = draw({"Rivoli, Paris"}, "DejaVu Sans", 24, dark, 72, 0);
        QImage page = word.image;
        {
            QPainter painter(&page);
            painter.fillRect(QRect(0, word.ink.bottom() + 6, page.width(), 1), Qt::gray);
        }
        // The reader's box: cut at the foot of the letters, through the
        // comma's tail, and short of the word after it.
        const int foot = comma.ink.top() + (comma.ink.height() * 3) / 4;
        const QRect reported(QPoint(comma.ink.left(), comma.ink.top()), QPoint(comma.ink.right() - 1, foot));
        const QRect grown = LineCover::withItsInk(page, reported, reported.height() / 2, 2);
        EXPECT_TRUE(grown.contains(comma.ink)) << grown.bottom() << " " << comma.ink.bottom();
        EXPECT_LE(grown.bottom(), comma.ink.bottom() + 2);
        EXPECT_LT(grown.right(), word.ink.right() - 20) << "took in the next word";
        EXPECT_LT(grown.bottom(), word.ink.bottom() + 6) << "took in the border";
    }
}

// A box a reader reports over a line in a table's cell or a form's field
// touches the borders around it: it does not run along them.
TEST(LineCoverTest, ABoxDoesNotRunAlongTheBordersItTouches)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Drawn line = draw({"Rivoli, Paris"}, "DejaVu Sans", 16, dark, 48, 0);
        const QRect reported = line.ink.adjusted(-2, -2, 2, 2);
        {
            // A field whose top and bottom run along the box's edges and on
            // past its right end, and a cell border crossing it.
            QPainter painter(&line.image);
            painter.setPen(dark ? QColor(0x44, 0x47, 0x4d) : QColor(0xd0, 0xd7, 0xde));
            painter.drawRect(QRect(reported.left() - 6, reported.top(), reported.width() + 80, reported.height() - 1));
            painter.drawLine(reported.center().x(), reported.top() - 30, reported.center().x(), reported.bottom() + 30);
        }
        const QRect grown = LineCover::withItsInk(line.image, reported, reported.height() / 2, 2);
        EXPECT_EQ(grown.left(), reported.left());
        EXPECT_EQ(grown.right(), reported.right());
        EXPECT_EQ(grown.top(), reported.top());
        // The comma's tail is in the box already.
        EXPECT_EQ(grown.bottom(), reported.bottom());
    }
}

// A rule that crosses a line between two cells of a table's row is found
// where it runs; the glyphs of the line are not, not even a bar, brackets
// or tall letters with the lines above and below set tight against them.
TEST(LineCoverTest, ARuleAcrossALineIsACrossingAndItsTallGlyphsAreNot)
{
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {11, 13, 16, 24}) {
            for (const bool dark : {false, true}) {
                const std::string what
                    = font.family.toStdString() + " " + std::to_string(size) + (dark ? " px dark" : " px light");
                QFont face(font.family);
                face.setPixelSize(size);
                const QFontMetrics metrics(face);
                const int pitch = metrics.lineSpacing();
                const QString cell = QStringLiteral("Name | Note {gypsy} [jilt]");
                const int ruleX = size + metrics.horizontalAdvance(cell) + size / 2;
                const int secondX = ruleX + size / 2;
                const int baseline = size * 3;
                const auto page = [&](bool withRule) {
                    QImage image(size * 40, baseline + 3 * pitch, QImage::Format_RGB32);
                    image.fill(dark ? darkPage : lightPage);
                    QPainter painter(&image);
                    painter.setFont(face);
                    painter.setPen(dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x24, 0x29, 0x2f));
                    for (const int row : {-1, 0, 1}) {
                        painter.drawText(QPoint(size, baseline + row * pitch), cell);
                        painter.drawText(QPoint(secondX, baseline + row * pitch), QStringLiteral("|]) Quilt"));
                    }
                    if (withRule) {
                        painter.setPen(dark ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xd4, 0xd4, 0xd4));
                        painter.drawLine(ruleX, 0, ruleX, image.height() - 1);
                    }
                    return image;
                };
                // The middle line's box, as a reader reports it: its own ink.
                QImage alone(size * 40, baseline + 3 * pitch, QImage::Format_RGB32);
                alone.fill(dark ? darkPage : lightPage);
                {
                    QPainter painter(&alone);
                    painter.setFont(face);
                    painter.setPen(dark ? QColor(0xd4, 0xd4, 0xd4) : QColor(0x24, 0x29, 0x2f));
                    painter.drawText(QPoint(size, baseline), cell);
                    painter.drawText(QPoint(secondX, baseline), QStringLiteral("|]) Quilt"));
                }
                QRect box;
                for (int y = 0; y < alone.height(); ++y)
                    for (int x = 0; x < alone.width(); ++x)
                        if (alone.pixel(x, y) != (dark ? darkPage : lightPage).rgb())
                            box |= QRect(x, y, 1, 1);
                EXPECT_EQ(LineCover::crossings(page(false), box, 2), std::vector<int>()) << what;
                EXPECT_EQ(LineCover::crossings(page(true), box, 2), std::vector<int> {ruleX}) << what;
            }
        }
    }
}

// Text too long for its cell runs on over the empty cells beside it, drawn
// over the borders between them, and so is a spelling checker's wave under
// the links and addresses it does not know: wherever a border falls in a
// word under a wave, on a stroke or between two letters, it parts nothing
// of the line; nor, without a wave, where it falls on a stroke or right
// before a letter, nearer than the next cell's own text would start. (A
// border in a wider blank between two letters, with no wave, parts the
// line as a cell's edge would: a line whose parts hold nothing personal
// alone is still covered whole.)
TEST(LineCoverTest, ABorderThatTextRunsOnOverIsNoCrossing)
{
    // Words without blanks: a border on the blank between two words is one
    // a cell's text could end before.
    const QStringList texts = {QStringLiteral("support-desk@example.org"), QStringLiteral("+14155550132"),
        QStringLiteral("https://meet.example.org/j/5510-7732")};
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {11, 13, 16}) {
            for (const bool dark : {false, true}) {
                for (const bool wave : {false, true}) {
                    QFont face(font.family);
                    face.setPixelSize(size);
                    const QFontMetrics metrics(face);
                    const QColor page = dark ? darkPage : lightPage;
                    const QColor ink = dark ? QColor(0xee, 0xee, 0xee) : Qt::black;
                    const QColor grid = dark ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xc0, 0xc0, 0xc0);
                    const int baseline = size * 2;
                    for (const QString &text : texts) {
                        const int width = metrics.horizontalAdvance(text);
                        const QSize area(width + size * 3, baseline + size * 2);
                        const auto drawn = [&](std::optional<int> ruleX) {
                            QImage image(area, QImage::Format_RGB32);
                            image.fill(page);
                            QPainter painter(&image);
                            if (ruleX) {
                                painter.setPen(grid);
                                painter.drawLine(*ruleX, 0, *ruleX, area.height() - 1);
                                painter.drawLine(0, baseline + size / 2, area.width() - 1, baseline + size / 2);
                            }
                            painter.setFont(face);
                            painter.setPen(ink);
                            painter.drawText(QPoint(size, baseline), text);
                            if (wave) {
                                painter.setPen(QColor(0xff, 0x00, 0x00));
                                for (int x = size; x + 2 <= size + width; x += 2)
                                    painter.drawLine(x, baseline + 2 + ((x - size) / 2 % 2 ? 0 : 2), x + 2,
                                        baseline + 2 + ((x - size) / 2 % 2 ? 2 : 0));
                            }
                            return image;
                        };
                        QRect box;
                        const QImage alone = drawn(std::nullopt);
                        for (int y = 0; y < alone.height(); ++y)
                            for (int x = 0; x < alone.width(); ++x)
                                if (alone.pixel(x, y) != page.rgb())
                                    box |= QRect(x, y, 1, 1);
                        // The border at every column the text spans but its
                        // first and last letters'.
                        for (int ruleX = size + size; ruleX < size + width - size; ++ruleX) {
                            const std::string what = font.family.toStdString() + " " + std::to_string(size)
                                + (dark ? " px dark" : " px light") + (wave ? ", a wave, " : ", ") + text.toStdString()
                                + " over a border " + std::to_string(ruleX - size) + " px in";
                            bool nearInk = false;
                            for (int y = box.top(); y <= box.bottom(); ++y)
                                for (int x = ruleX; x <= ruleX + 1; ++x)
                                    nearInk = nearInk || std::abs(qGray(alone.pixel(x, y)) - qGray(page.rgb())) > 40;
                            if (!wave && !nearInk)
                                continue;
                            const std::vector<int> found = LineCover::crossings(drawn(ruleX), box, 2);
                            EXPECT_EQ(found, std::vector<int>()) << what;
                            if (!found.empty())
                                break;
                        }
                    }
                }
            }
        }
    }
}

// A sheet cuts a cell's text short where the next cell holds something, and
// draws a small triangle at the cut, pointing past it (left for text set to
// the cell's right): found wherever it stands, in any font and size, on a
// light page or a dark fill, with the next cell's text a few pixels on; and
// no glyph of a line's text is taken for one.
TEST(LineCoverTest, TheMarkOfACellsCutTextIsFoundAndNoGlyphIsTakenForOne)
{
    const QString cut = QStringLiteral("https://meet.example.org/j/8841");
    const QString next = QStringLiteral("Quarterly review");
    const QStringList plain = lowerCaseLines + capitalLines
        + QStringList {QStringLiteral("D> b| <-> => |> >> [D] {b} Vv 7l1"), QStringLiteral("DbpqPRB 8841-2290 > < | !")};
    for (const UiTextCorpus::Setup &font : faces()) {
        for (const int size : {11, 13, 16}) {
            for (const bool dark : {false, true}) {
                QFont face(font.family);
                face.setPixelSize(size);
                const QFontMetrics metrics(face);
                const QColor page = dark ? darkPage : lightPage;
                const QColor ink = dark ? QColor(0xee, 0xee, 0xee) : Qt::black;
                const int baseline = size * 2;
                const int middle = baseline - metrics.xHeight() / 2;
                const int cellWidth = metrics.horizontalAdvance(cut) * 2 / 3;
                const QSize area(size * 4 + cellWidth * 2 + metrics.horizontalAdvance(next), baseline + size * 2);
                const auto boxOf = [&](const QImage &image) {
                    QRect box;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (image.pixel(x, y) != page.rgb())
                                box |= QRect(x, y, 1, 1);
                    return box;
                };
                for (const int height : {7, 11}) {
                    for (const bool pointsRight : {true, false}) {
                        const std::string what = font.family.toStdString() + " " + std::to_string(size)
                            + (dark ? " px dark, " : " px light, ") + std::to_string(height) + " rows pointing "
                            + (pointsRight ? "right" : "left");
                        // The cut cell and the one beside it: before it for
                        // a mark pointing left.
                        const int cellLeft = pointsRight ? size : size * 3 + metrics.horizontalAdvance(next);
                        const int cellRight = cellLeft + cellWidth - 1;
                        const int reach = height / 2;
                        const int upright = pointsRight ? cellRight - reach : cellLeft + reach;
                        const int point = pointsRight ? cellRight : cellLeft;
                        QImage image(area, QImage::Format_RGB32);
                        image.fill(page);
                        {
                            QPainter painter(&image);
                            painter.setFont(face);
                            painter.setPen(ink);
                            painter.drawText(QPoint(pointsRight ? cellRight + 4 : size, baseline), next);
                            // The cut text stops before the mark's columns.
                            painter.save();
                            painter.setClipRect(pointsRight
                                    ? QRect(QPoint(cellLeft, 0), QPoint(upright - 1, area.height() - 1))
                                    : QRect(QPoint(upright + 1, 0), QPoint(cellRight, area.height() - 1)));
                            if (pointsRight)
                                painter.drawText(QPoint(cellLeft + 2, baseline), cut);
                            else
                                painter.drawText(QPoint(cellRight - 1 - metrics.horizontalAdvance(cut), baseline), cut);
                            painter.restore();
                        }
                        // The mark pixel by pixel, as a sheet draws it: a
                        // polygon drawn without smoothing comes out a row
                        // short at one end when it points left.
                        const int step = pointsRight ? 1 : -1;
                        for (int i = 0; i <= reach; ++i)
                            for (int y = middle - reach + i; y <= middle + reach - i; ++y) {
                                const bool edge = i == 0 || y == middle - reach + i || y == middle + reach - i;
                                image.setPixel(upright + step * i, y, edge ? qRgb(0, 0, 0) : qRgb(0xff, 0x00, 0x00));
                            }
                        std::vector<int> columns;
                        for (int x = std::min(upright, point); x <= std::max(upright, point); ++x)
                            columns.push_back(x);
                        EXPECT_EQ(LineCover::cutMarks(image, boxOf(image)), columns) << what;
                    }
                }
                for (const QString &text : plain) {
                    QImage image(QSize(metrics.horizontalAdvance(text) + size * 2, baseline + size), QImage::Format_RGB32);
                    image.fill(page);
                    {
                        QPainter painter(&image);
                        painter.setFont(face);
                        painter.setPen(ink);
                        painter.drawText(QPoint(size, baseline), text);
                    }
                    EXPECT_EQ(LineCover::cutMarks(image, boxOf(image)), std::vector<int>())
                        << font.family.toStdString() << " " << size << (dark ? " px dark: " : " px light: ")
                        << text.toStdString();
                }
            }
        }
    }
}
