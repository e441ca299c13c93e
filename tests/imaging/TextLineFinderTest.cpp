#include "imaging/TextLineFinder.h"

#include "support/ContactCard.h"
#include "support/ReadingCorpus.h"
#include "support/TextFixture.h"

#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace framelark;
using framelark::test::TextFixture;

namespace {

using Lines = std::vector<TextLineFinder::Line>;

QImage canvas(QSize size, QColor background = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// Draws text in `font`; returns where it went.
QRect drawIn(const QFont &font, QImage &image, const QString &text, QPoint baseline, QColor color)
{
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(baseline, text);
    const QFontMetrics metrics(font, &image);
    return QRect(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
        metrics.ascent() + metrics.descent());
}

// Draws text in the fixture font, 14 px; returns where it went.
QRect draw(QImage &image, const QString &text, QPoint baseline, QColor color = Qt::black)
{
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(14);
    return drawIn(font, image, text, baseline, color);
}

Lines find(const QImage &image)
{
    return TextLineFinder::findLines(TextLineFinder::grayImage(image));
}

} // namespace

// Each drawn line, in both columns and both themes, is found once, and no
// found line reaches into another drawn line.
TEST(TextLineFinder, findsEachLineOfBothColumns)
{
    for (const auto theme : {TextFixture::Theme::light, TextFixture::Theme::dark}) {
        const TextFixture fixture = TextFixture::render(12, theme, QSize(1200, 500));
        const Lines lines = find(fixture.image);
        ASSERT_EQ(lines.size(), std::size_t(fixture.lines.size()));
        for (const TextFixture::Line &drawn : fixture.lines) {
            int owners = 0;
            for (const TextLineFinder::Line &line : lines) {
                if (!line.box.intersects(drawn.rect))
                    continue;
                ++owners;
                EXPECT_TRUE(drawn.rect.adjusted(-2, -2, 2, 2).contains(line.box)) << drawn.text.toStdString();
                EXPECT_EQ(line.lightOnDark, theme == TextFixture::Theme::dark) << drawn.text.toStdString();
            }
            EXPECT_EQ(owners, 1) << drawn.text.toStdString();
        }
    }
}

TEST(TextLineFinder, groupsGlyphsIntoLines)
{
    struct Case {
        const char *name;
        std::function<void(QImage &)> paint;
        int lines;
    };
    const QList<Case> cases = {
        {"dots, accents and commas stay on their line",
            [](QImage &image) {
                draw(image, QString::fromUtf8("ij, ïé; ÿ. i:j"), {20, 40});
            },
            1},
        {"word gaps stay inside a line",
            [](QImage &image) {
                draw(image, "Name:   Jane    Doe", {20, 40});
            },
            1},
        {"a gap of several line heights parts it",
            [](QImage &image) {
                draw(image, "Name", {20, 40});
                draw(image, "Value", {260, 40});
            },
            2},
        {"rules, separators and blocks are not text",
            [](QImage &image) {
                QPainter painter(&image);
                painter.fillRect(20, 70, 400, 1, Qt::black);
                painter.fillRect(450, 5, 2, 110, Qt::black);
                painter.fillRect(480, 20, 40, 40, Qt::black);
                painter.end();
                draw(image, "Only this", {20, 40});
            },
            1},
        {"nothing at all", [](QImage &) {}, 0},
    };
    for (const auto &c : cases) {
        QImage image = canvas({600, 120});
        c.paint(image);
        EXPECT_EQ(find(image).size(), std::size_t(c.lines)) << c.name;
    }
}

TEST(TextLineFinder, lightTextOnADarkPanelBesideDarkTextOnALightPage)
{
    QImage image = canvas({800, 100});
    QPainter(&image).fillRect(0, 0, 300, 100, QColor(0x2b, 0x2d, 0x31));
    const QRect light = draw(image, "Sidebar item", {20, 40}, QColor(0xe6, 0xe6, 0xe6));
    const QRect darkText = draw(image, "Page text", {340, 52}, Qt::black);
    const Lines lines = find(image);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].box.intersects(light));
    EXPECT_TRUE(lines[0].lightOnDark);
    EXPECT_TRUE(lines[1].box.intersects(darkText));
    EXPECT_FALSE(lines[1].lightOnDark);
}

// A button's edge is no glyph: the button's own text is found, in its
// colours, and so is dark text on a mid-grey panel.
TEST(TextLineFinder, textOnButtonsAndGreyPanels)
{
    QImage image = canvas({700, 100});
    {
        QPainter painter(&image);
        painter.fillRect(20, 30, 120, 32, QColor(0x1a, 0x73, 0xe8));
        painter.fillRect(400, 0, 300, 100, QColor(0x80, 0x80, 0x80));
    }
    const QRect button = draw(image, "Submit", {45, 51}, Qt::white);
    const QRect panel = draw(image, "On grey", {430, 51}, Qt::black);
    const Lines lines = find(image);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(button.adjusted(-2, -2, 2, 2).contains(lines[0].box));
    EXPECT_TRUE(lines[0].lightOnDark);
    EXPECT_TRUE(panel.adjusted(-2, -2, 2, 2).contains(lines[1].box));
    EXPECT_FALSE(lines[1].lightOnDark);
}

// A photo's fine detail has strokes enough to pass for one large glyph. The
// lines level with it (a card's title, a table's header and first rows) are
// found each on its own and the photo in none of them: read as one line with
// the photo, their text is lost.
TEST(TextLineFinder, aPhotoBesideTheFirstLinesOfATableStaysOutOfThem)
{
    for (const auto theme : {TextFixture::Theme::light, TextFixture::Theme::dark}) {
        SCOPED_TRACE(theme == TextFixture::Theme::dark ? "dark" : "light");
        const test::ContactCard card = test::ContactCard::render(theme);
        const Lines lines = find(card.image);
        for (const test::ContactCard::Cell &cell : card.cells) {
            const auto owner = std::find_if(lines.begin(), lines.end(),
                [&](const TextLineFinder::Line &line) { return line.box.contains(cell.ink.center()); });
            ASSERT_NE(owner, lines.end()) << cell.text.toStdString();
            EXPECT_TRUE(owner->box.adjusted(-2, -2, 2, 2).contains(cell.ink)) << cell.text.toStdString();
            EXPECT_LE(owner->box.height(), cell.ink.height() + 6) << cell.text.toStdString();
            // A speck of the photo's edge may come along; the photo does not.
            EXPECT_LE(owner->box.intersected(card.photo).width(), 3) << cell.text.toStdString();
        }
    }
}

TEST(TextLineFinder, lineImageIsOneLineOnItsBackground)
{
    QImage image = canvas({400, 60}, QColor(0x1e, 0x1f, 0x22));
    draw(image, "upper line", {20, 22}, QColor(0xd4, 0xd4, 0xd4));
    draw(image, "lower line", {20, 40}, QColor(0xd4, 0xd4, 0xd4));
    const QImage gray = TextLineFinder::grayImage(image);
    const Lines lines = TextLineFinder::findLines(gray);
    ASSERT_EQ(lines.size(), 2u);

    const QImage upper = TextLineFinder::lineImage(gray, lines, 0, true);
    // Dark on light now, with the lower line's glyphs painted over: outside
    // the line's own box, only its background remains.
    const int margin = (upper.height() - lines[0].box.height()) / 2;
    EXPECT_GT(qGray(upper.pixel(0, 0)), 200);
    for (int y = upper.height() - margin + 1; y < upper.height(); ++y)
        for (int x = 0; x < upper.width(); ++x)
            ASSERT_GT(qGray(upper.pixel(x, y)), 200) << x << "," << y;

    const QImage asItIs = TextLineFinder::lineImage(gray, lines, 0, false);
    EXPECT_LT(qGray(asItIs.pixel(0, 0)), 60);
}

// The line reader scales the glyphs' box and a few pixels above and below it
// to its network's height, stopping at the picture's edge. Half a line height
// of background above and below keeps the glyphs at the size it was trained
// on; a tight picture makes it read the same text over half as many more
// columns.
TEST(TextLineFinder, lineImageLeavesHalfALineOfBackgroundAboveAndBelow)
{
    QImage image = canvas({400, 40}, Qt::white);
    // Against the picture's top edge, as text in a cropped screenshot can be.
    draw(image, "Edge line", {20, 11}, Qt::black);
    const QImage gray = TextLineFinder::grayImage(image);
    const Lines lines = TextLineFinder::findLines(gray);
    ASSERT_EQ(lines.size(), 1u);
    const int half = lines[0].box.height() / 2;

    const QImage picture = TextLineFinder::lineImage(gray, lines, 0, true);
    ASSERT_EQ(picture.format(), QImage::Format_Grayscale8);
    int top = picture.height();
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, top) << "no glyphs in the picture";
    EXPECT_GE(top, half);
    EXPECT_GE(picture.height() - 1 - bottom, half);
}

TEST(TextLineFinder, transparentPixelsCountAsWhite)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    EXPECT_EQ(qGray(TextLineFinder::grayImage(image).pixel(5, 5)), 255);
}

namespace {

// Draws text in DejaVu Sans Mono, 15 px; returns where it went.
QRect drawMono(QImage &image, const QString &text, QPoint baseline)
{
    static const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(15);
    return drawIn(font, image, text, baseline, Qt::black);
}

} // namespace

// A grid whose lines touch the letters (a table without padding: a
// descender on a cell's lower edge, a first letter on its left edge, a
// terminal's text beside its window's border) leaves each cell its own line
// of text, none of the grid's; the picture to cut lines from has the grid
// painted over.
TEST(TextLineFinder, aGridTouchingTheLettersIsNoText)
{
    for (const bool dark : {false, true}) {
        const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(Qt::white);
        const QColor ink = dark ? QColor(0xd6, 0xd6, 0xd6) : QColor(Qt::black);
        const QColor grid = dark ? QColor(0x55, 0x58, 0x5e) : QColor(0x99, 0x99, 0x99);
        QImage image = canvas({420, 100}, page);
        const int columns[] = {10, 140, 270, 410};
        const int rows[] = {10, 40, 70};
        QList<QRect> drawn;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Descenders end on the lower edge; the text starts on the left one.
                drawn << draw(image, c == 0 ? QStringLiteral("jpg typing") : QStringLiteral("Gypsy %1").arg(r),
                    {columns[c] + 1, rows[r + 1] - 3}, ink);
            }
        }
        {
            QPainter painter(&image);
            painter.setPen(grid);
            for (const int x : columns)
                painter.drawLine(x, rows[0], x, rows[2]);
            for (const int y : rows)
                painter.drawLine(columns[0], y, columns[3], y);
        }
        const QImage gray = TextLineFinder::grayImage(image);
        QImage withoutRules;
        std::vector<QRect> dividers;
        const Lines lines = TextLineFinder::findLines(gray, &withoutRules, &dividers);
        ASSERT_EQ(lines.size(), 6u) << (dark ? "dark" : "light");
        // The rows' lines cross the columns' lines: those part no cells.
        // Only the frame's sides, with nothing beyond them, may.
        for (const QRect &divider : dividers)
            EXPECT_TRUE(divider.left() >= columns[3] - 1 || divider.right() <= columns[0] + 1) << divider.left();
        for (const TextLineFinder::Line &line : lines) {
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                [&](const QRect &cell) { return cell.adjusted(-2, -2, 2, 2).contains(line.box); }))
                << line.box.x() << "," << line.box.y() << " " << line.box.width() << "x" << line.box.height();
        }
        for (const QPoint &onGrid : {QPoint(75, rows[0]), QPoint(columns[1], 25), QPoint(columns[3], 60)}) {
            EXPECT_NE(qGray(gray.pixel(onGrid)), qGray(page.rgb()));
            EXPECT_EQ(qGray(withoutRules.pixel(onGrid)), qGray(page.rgb())) << onGrid.x() << "," << onGrid.y();
        }
    }
}

// A terminal split in two panes, a bar of box-drawing characters between
// them: drawn from the font a cell at a time, it has a pixel of background
// between each two cells, or it is one line where the terminal draws it
// itself. It is one rule down either way, which parts the lines beside it:
// a line of the left pane ending a cell before it and one of the right
// pane starting a cell after it are two lines, not one, and the picture to
// cut lines from has the bar painted over.
TEST(TextLineFinder, aBorderBetweenTwoPanesPartsTheLinesBesideIt)
{
    const QStringList left = {"$ make", "cc -c main.c", "cc -o tool main.o", "make: done"};
    const QStringList right = {"$ git status", "M main.c", "?? notes.txt", "$"};
    // DejaVu Sans Mono at 15 px: 9 px cells, rows 19 px apart.
    const int barX = 10 + 18 * 9 + 4;
    for (const bool fromTheFont : {true, false}) {
        const std::string name = fromTheFont ? "drawn from the font" : "drawn by the terminal";
        QImage image = canvas({380, 100});
        QList<QRect> drawnLeft;
        QList<QRect> drawnRight;
        for (int row = 0; row < 4; ++row) {
            const int baseline = 8 + row * 19 + 14;
            drawnLeft << drawMono(image, left[row].rightJustified(17), {10, baseline});
            drawnRight << drawMono(image, right[row], {10 + 19 * 9, baseline});
            if (fromTheFont)
                drawMono(image, QStringLiteral("\u2502"), {10 + 18 * 9, baseline});
        }
        if (!fromTheFont) {
            QPainter painter(&image);
            painter.fillRect(QRect(barX, 8, 1, 4 * 19), Qt::black);
        }
        const QImage gray = TextLineFinder::grayImage(image);
        QImage withoutRules;
        std::vector<QRect> dividers;
        const Lines lines = TextLineFinder::findLines(gray, &withoutRules, &dividers);
        ASSERT_EQ(dividers.size(), 1u) << name;
        EXPECT_LE(std::abs(dividers[0].center().x() - barX), 1) << name;
        EXPECT_LE(dividers[0].top(), 10) << name;
        EXPECT_GE(dividers[0].bottom(), 8 + 4 * 19 - 3) << name;
        EXPECT_EQ(lines.size(), 8u) << name;
        for (const TextLineFinder::Line &line : lines) {
            EXPECT_TRUE(line.box.right() < dividers[0].left() || line.box.left() > dividers[0].right())
                << name << ": a line at " << line.box.x() << "," << line.box.y() << " runs across the bar";
        }
        // No ink left of it: nothing that stands out from the page.
        for (int y = 12; y < 8 + 4 * 19 - 2; ++y)
            EXPECT_GT(qGray(withoutRules.pixel(barX, y)), 255 - 32) << name << ", row " << y;
    }
}

// A form's text fields: each a white box sunk into a grey window, its top
// and left edges a darker grey, its value two pixels inside. The field's
// sides are shorter than a rule down must be (three letters' heights), but
// they hang from the field's top edge, which is a rule: a box's sides, no
// letters. Each value is a line of its own beginning where its first
// letter does, and the picture to cut lines from has the sides painted
// over.
TEST(TextLineFinder, aTextFieldsSidesAreNoLetters)
{
    const QColor window(0xd9, 0xd9, 0xd9);
    const QColor edge(0x99, 0x99, 0x99);
    const QColor lit(0xe6, 0xe6, 0xe6);
    QImage image = canvas({320, 110}, window);
    const QStringList values = {"/home/jane/projects", "|docs", "12"};
    QList<QRect> drawn;
    for (int row = 0; row < 3; ++row) {
        const QRect field(60, 6 + row * 34, 240, 22);
        {
            QPainter painter(&image);
            painter.fillRect(field, Qt::white);
            painter.fillRect(QRect(field.left(), field.top(), field.width(), 1), edge);
            painter.fillRect(QRect(field.left(), field.top(), 1, field.height()), edge);
            painter.fillRect(QRect(field.left(), field.bottom(), field.width(), 1), lit);
            painter.fillRect(QRect(field.right(), field.top(), 1, field.height()), lit);
        }
        drawn << draw(image, values[row], {field.left() + 3, field.top() + 16});
    }
    const QImage gray = TextLineFinder::grayImage(image);
    QImage withoutRules;
    const Lines lines = TextLineFinder::findLines(gray, &withoutRules);
    ASSERT_EQ(lines.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        const QRect field(60, 6 + row * 34, 240, 22);
        EXPECT_GT(lines[std::size_t(row)].box.left(), field.left()) << values[row].toStdString();
        for (int y = field.top() + 1; y < field.bottom(); ++y)
            EXPECT_GT(qGray(withoutRules.pixel(field.left(), y)), 0xd9 - 32) << values[row].toStdString() << ", row " << y;
    }
}

// Marks with no letter near them ("==" in a table's cell, a prompt of
// "..." before indented code) are lines of their own, with the signs they
// make; a dot alone says nothing. A "==" whose bars fill most of a tile's
// rows is ink too, not the tile's background.
TEST(TextLineFinder, marksInARowAreALineOfSigns)
{
    QImage image = canvas({600, 120});
    const QRect equal = drawMono(image, "==", {20, 30});
    const QRect prompt = drawMono(image, "...", {20, 70});
    drawMono(image, ".", {20, 105});
    const QRect code = drawMono(image, "if kid.seen == False:", {200, 30});
    const Lines lines = find(image);
    ASSERT_EQ(lines.size(), 3u);
    const auto within = [&](const QRect &drawn) {
        const auto it = std::find_if(
            lines.begin(), lines.end(), [&](const TextLineFinder::Line &line) { return drawn.contains(line.box); });
        return it == lines.end() ? TextLineFinder::Line {} : *it;
    };
    EXPECT_EQ(within(equal).signs, "==");
    EXPECT_EQ(within(prompt).signs, "...");
    // One line, its "==" and all: the bars are no hole in it.
    EXPECT_GE(within(code).box.width(), code.width() - 4);
    EXPECT_TRUE(within(code).signs.isEmpty());
}

// The baseline is the row the letters stand on, whatever reaches below it.
TEST(TextLineFinder, aLineKnowsItsBaseline)
{
    QImage image = canvas({400, 60});
    draw(image, "Typing jumpy gear", {20, 40});
    const Lines lines = find(image);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].baseline, 39, 1);
    EXPECT_GT(lines[0].box.bottom(), lines[0].baseline + 2);
}

// What the frame cut off at its lower or upper edge (the top of a
// terminal's cursor under the last line) is no mark of the line beside it.
TEST(TextLineFinder, marksOnTheFramesEdgeBelongToNoLine)
{
    QImage image = canvas({200, 30});
    const QRect drawn = drawMono(image, "11 return out", {20, 27});
    QPainter(&image).fillRect(4, 29, 8, 1, Qt::black);
    const Lines lines = find(image);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(drawn.contains(lines[0].box)) << lines[0].box.x() << "," << lines[0].box.y();
}

// The thumb of a sidebar's scroll bar, between the sidebar's entries and
// the page, the frame cutting through it, is no line: taken for one, it
// stood as high as all the entries beside it, and their row held them all.
TEST(TextLineFinder, aScrollBarsThumbIsNoLine)
{
    for (const bool dark : {false, true}) {
        const QColor sidebar = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xee, 0xee, 0xee);
        const QColor page = dark ? QColor(0x1e, 0x1f, 0x22) : QColor(Qt::white);
        const QColor ink = dark ? QColor(0xd6, 0xd6, 0xd6) : QColor(0x22, 0x22, 0x22);
        QImage image = canvas({720, 200}, page);
        {
            QPainter painter(&image);
            painter.fillRect(0, 0, 198, 200, sidebar);
            painter.fillRect(198, 0, 15, 200, dark ? QColor(0x24, 0x24, 0x24) : QColor(0xfc, 0xfc, 0xfc));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x8b, 0x8b, 0x8b));
            painter.drawRoundedRect(QRectF(201, -20, 9, 151), 4.5, 4.5);
        }
        QList<QRect> drawn;
        const QStringList entries = {"Truth Value Testing", "Boolean Operations", "Comparisons", "Numeric Types",
            "Bitwise Operations", "Iterator Types", "Sequence Types", "Text Sequence Type", "Binary Sequence"};
        for (qsizetype i = 0; i < entries.size(); ++i)
            drawn << draw(image, entries[i], {10, 14 + int(i) * 17}, ink);
        QFont larger(TextFixture::fontFamily());
        larger.setPixelSize(16);
        for (int i = 0; i < 6; ++i) {
            drawn << drawIn(larger, image,
                QStringLiteral("There are eight comparison operations in the language, line %1 of the page").arg(i + 1),
                {245, 40 + i * 22}, ink);
        }
        const Lines lines = find(image);
        EXPECT_EQ(lines.size(), std::size_t(drawn.size())) << (dark ? "dark" : "light");
        for (const TextLineFinder::Line &line : lines) {
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                [&](const QRect &written) { return written.adjusted(-2, -2, 2, 2).contains(line.box); }))
                << (dark ? "dark " : "light ") << line.box.x() << "," << line.box.y() << " " << line.box.width()
                << "x" << line.box.height();
        }
    }
}

namespace {

// The lines drawn on each row, as one box per row.
struct Drawn {
    QImage image;
    QList<QRect> rows;
};

// Every found line lies within one drawn row, and every drawn row has a
// line.
void expectLinesWithinRows(const Drawn &drawn, const std::string &name)
{
    const Lines lines = find(drawn.image);
    for (const TextLineFinder::Line &line : lines) {
        EXPECT_TRUE(std::any_of(drawn.rows.begin(), drawn.rows.end(),
            [&](const QRect &row) { return row.adjusted(-2, -2, 2, 2).contains(line.box); }))
            << name << ": " << line.box.x() << "," << line.box.y() << " " << line.box.width() << "x"
            << line.box.height();
    }
    for (const QRect &row : drawn.rows) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
            [&](const TextLineFinder::Line &line) { return line.box.intersects(row); }))
            << name << ": nothing found on the row at " << row.y();
    }
}

} // namespace

// A panel beside text reaches into the tiles the text is in by a few
// pixels: here an editor's black gutter between its line numbers and its
// page. Taken for a stroke, the sliver stood as tall as the rows beside it
// and joined them into one line the reader made nothing of.
TEST(TextLineFinder, aPanelsEdgeBesideTextIsNoStroke)
{
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(13);
    const auto gutter = [&](Drawn &drawn) {
        drawn.image = canvas({420, 170}, QColor(0x2e, 0x34, 0x36));
        QPainter(&drawn.image).fillRect(0, 0, 23, 170, Qt::black);
        const QStringList code
            = {"import json", "from pathlib import Path", "", "def load(path):", "    if not path:", "        return {}",
                "    with open(path) as f:", "        return json.load(f)"};
        for (qsizetype i = 0; i < code.size(); ++i) {
            const int baseline = 20 + int(i) * 18;
            QRect row = drawIn(mono, drawn.image, QString::number(i + 1), {8, baseline}, QColor(0x88, 0x8a, 0x85));
            if (!code[i].isEmpty())
                row |= drawIn(mono, drawn.image, code[i], {29, baseline}, QColor(0xd3, 0xd7, 0xcf));
            drawn.rows << row;
        }
    };
    Drawn drawn;
    gutter(drawn);
    expectLinesWithinRows(drawn, "a dark gutter beside a dark page");
}

// Bold text as a terminal draws it where its font has no bold face, each
// glyph twice a pixel apart, fills most of the rows it runs through, more
// than the black between its strokes: an editor's bold line numbers and
// syntax colours. Taken for what the rows are drawn on, it made the black
// gaps the ink and broke its glyphs into slivers that joined the lines
// above and below. Each row of the editor is one line of its own, on black
// and on white, in the bitmap font and in a TrueType font's bold face.
TEST(TextLineFinder, denseBoldTextIsNoBackground)
{
    using test::ReadingCorpus;
    for (const auto theme : {ReadingCorpus::Theme::dark, ReadingCorpus::Theme::light}) {
        for (const auto font : {ReadingCorpus::TerminalFont::bitmap, ReadingCorpus::TerminalFont::trueType}) {
            const auto rows = ReadingCorpus::editorInTerminal(theme);
            Drawn drawn;
            drawn.image = ReadingCorpus::terminal(rows, font, theme);
            // The frame starts two pixels above the first row of cells.
            const int cell = font == ReadingCorpus::TerminalFont::bitmap ? 13 : 19;
            for (qsizetype row = 0; row < rows.size(); ++row)
                drawn.rows << QRect(0, 2 + int(row) * cell, drawn.image.width(), cell);
            expectLinesWithinRows(drawn,
                std::string(theme == ReadingCorpus::Theme::dark ? "dark" : "light")
                    + (font == ReadingCorpus::TerminalFont::bitmap ? ", bitmap" : ", TrueType"));
        }
    }
}

// A browser page's lines after a redaction: rows of pixelation cells
// stacked on a dark page, where the rules the finder follows across a row
// come out one within another once each is carried on under the cells at
// its ends. It finds its lines without writing past the row it marks.
TEST(TextLineFinder, rulesOneWithinAnotherOnARow)
{
    const QImage picture(QStringLiteral(FRAMELARK_PIXELATED_LINES));
    ASSERT_FALSE(picture.isNull());
    QImage gray = TextLineFinder::grayImage(picture);
    const Lines lines = TextLineFinder::findLines(gray, &gray);
    EXPECT_FALSE(lines.empty());
}

// A word lighter than the coloured band it stands on, at the band's end on
// a page as light as the word: a paused program's bold yellow word on its
// key bar's cyan, a selected row's white on blue or green. In grey the word
// and the page beyond the band are one; the band's strips above and below
// the word and its last letter's tile were taken for dark ink on the page,
// and the word came back in two dark pieces the reader made nothing of.
// The word is one light line (or a light stretch of the line of the dark
// label before it), each letter whole.
TEST(TextLineFinder, aLightWordAtABandsEndOnALightPageIsLightInk)
{
    QFont bold(QStringLiteral("DejaVu Sans Mono"));
    bold.setPixelSize(16);
    bold.setBold(true);
    QFont regular = bold;
    regular.setBold(false);
    struct Case {
        const char *name;
        QColor band;
        QColor word;
    };
    const Case cases[] = {
        {"yellow on cyan", QColor(0x00, 0xcd, 0xcd), QColor(0xff, 0xff, 0x00)},
        {"white on blue", QColor(0x34, 0x65, 0xa4), Qt::white},
        {"white on green", QColor(0x4e, 0x9a, 0x06), Qt::white},
    };
    for (const Case &c : cases) {
        for (const int end : {0, 3, 9}) {
            QImage image = canvas({420, 60});
            const QFontMetrics metrics(bold, &image);
            const QString word = QStringLiteral("PAUSED");
            const int wordLeft = 200;
            const int wordRight = wordLeft + metrics.horizontalAdvance(word);
            QPainter(&image).fillRect(QRect(QPoint(10, 18), QPoint(wordRight + end, 40)), c.band);
            drawIn(regular, image, QStringLiteral("Quit"), {20, 34}, Qt::black);
            const QRect drawn = drawIn(bold, image, word, {wordLeft, 34}, c.word);
            const std::string name = std::string(c.name) + ", band ending " + std::to_string(end) + " px after it";
            const Lines lines = find(image);
            const auto light = [](const TextLineFinder::Line &line, int x) {
                const bool other = std::any_of(line.otherKind.begin(), line.otherKind.end(),
                    [&](const std::pair<int, int> &stretch) { return stretch.first <= x && x <= stretch.second; });
                return line.lightOnDark != other;
            };
            const auto holds = std::find_if(lines.begin(), lines.end(), [&](const TextLineFinder::Line &line) {
                return line.box.left() <= drawn.left() + 2 && line.box.right() >= wordRight - 3
                    && line.box.intersects(drawn);
            });
            ASSERT_NE(holds, lines.end()) << name << ": no one line holds the word";
            QList<int> dark;
            for (int x = drawn.left() + 2; x <= wordRight - 3; ++x) {
                if (!light(*holds, x))
                    dark << x;
            }
            EXPECT_TRUE(dark.isEmpty()) << name << ": " << dark.size() << " columns taken for dark ink from "
                                        << dark.value(0) << "; the line at " << holds->box.x() << ", "
                                        << holds->box.width() << " wide, light " << holds->lightOnDark;
        }
    }
}

// A row of an office sheet as the office program shows it, 11 px: a link
// in its cell, the spelling checker's wave under it (a smoothed zigzag
// three rows high, its middle row red and pink in turn, its lowest row on
// the cell's grid line), a note in the next cell and the tops and feet of
// the rows above and below. The wave's middle row stands out from the rows
// above and below it as a thin line does, with the link's letters on one
// side; it is a mark under the letters, no coloured band's edge, and is
// painted over with the grid. (Left standing, it ran into the link's dots,
// and the link was read without them: no link's shape, so Redact left it
// readable.) A red pixel right under a letter's stroke may stay: nothing
// beside it shows the page.
TEST(TextLineFinder, aSpellingCheckersWaveUnderALinkIsPaintedOverWithTheGrid)
{
    const QImage picture(QStringLiteral(FRAMELARK_SHEET_LINK_ROW));
    ASSERT_FALSE(picture.isNull());
    // The wave's middle row, under "www.example.org", and its red pixels.
    const int waveRow = 16;
    QList<int> wave;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, waveRow);
        if (qRed(pixel) > 200 && qGreen(pixel) < 60)
            wave << x;
    }
    ASSERT_GE(wave.size(), 25) << "no wave";
    const QImage gray = TextLineFinder::grayImage(picture);

    QImage withoutRules;
    const Lines lines = TextLineFinder::findLines(gray, &withoutRules);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TextLineFinder::Line &line) {
        return line.box.left() < 40 && line.box.right() > 140 && line.box.top() <= 8 && line.box.bottom() >= 14;
    })) << "no line holds the link";
    QList<int> standing;
    for (const int x : wave) {
        if (withoutRules.pixel(x, waveRow) == gray.pixel(x, waveRow))
            standing << x;
    }
    EXPECT_LE(standing.size() * 4, wave.size())
        << standing.size() << " of the wave's " << wave.size() << " red pixels stand, from x " << standing.value(0);
}

// A dark sheet's first cell as an office program draws it at 11 px: the
// grey row header with its black edge, the cell's dark fill without a grid,
// a link in light letters and the spelling checker's wave under it (three
// rows, red blended into the fill in a six-pixel step). Beside the header,
// the header's grey decides what the wave's rows are drawn on; the wave
// stands apart from that grey and stays dark there, as it did before light
// letters at a band's end were measured against the band above and below
// them. (Measured so, it turned as light as the letters it runs into, and the
// reader lost the link's dots and slashes: Redact left it readable.)
TEST(TextLineFinder, aSpellingCheckersWaveBesideASheetsRowHeaderStaysDark)
{
    const QColor header(0xc0, 0xc0, 0xc0);
    const QColor fill(0x1c, 0x1c, 0x1c);
    const int rowHeight = 17;
    QImage image = canvas({240, rowHeight * 3}, fill);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, 28, image.height(), header);
        painter.setPen(Qt::black);
        painter.drawLine(28, 0, 28, image.height() - 1);
        for (int y = rowHeight - 1; y < image.height(); y += rowHeight)
            painter.drawLine(0, y, 27, y);
    }
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(11);
    const int baseline = rowHeight + 12;
    const QRect link
        = drawIn(font, image, QStringLiteral("www.example.net/path/to"), {30, baseline}, QColor(0xee, 0xee, 0xee));
    // The wave's three rows, each pixel's share of red over the fill (the
    // lowest row is the highest half a step on).
    const double top[] = {0, 0.238, 0.938, 0.863, 0.242, 0};
    const double middle[] = {0.317, 0.295, 0.956, 0.304, 0.286, 0.952};
    const auto blend = [&](double share) {
        return qRgb(int(fill.red() + share * (255 - fill.red())), int(fill.green() * (1 - share)),
            int(fill.blue() * (1 - share)));
    };
    const int waveTop = baseline + 2;
    const int waveRight = link.left() + QFontMetrics(font, &image).horizontalAdvance(QStringLiteral("www.example.net"));
    QList<QPoint> wave;
    for (int x = link.left(); x < waveRight; ++x) {
        const int step = (x - link.left()) % 6;
        image.setPixel(x, waveTop, blend(top[step]));
        image.setPixel(x, waveTop + 1, blend(middle[step]));
        image.setPixel(x, waveTop + 2, blend(top[(step + 3) % 6]));
        for (int row = 0; row < 3; ++row) {
            if (qRed(image.pixel(x, waveTop + row)) > 200)
                wave << QPoint(x, waveTop + row);
        }
    }
    ASSERT_GE(wave.size(), 20) << "no wave";

    const QImage gray = TextLineFinder::grayImage(image);
    // The fill's grey, and the wave's in the segments beside the header's
    // grey (its lowest row runs beside the header's black line).
    const int ground = qGray(gray.pixel(image.width() - 2, 2));
    QList<QPoint> light;
    for (const QPoint &at : wave) {
        if (at.x() < 48 && image.pixel(10, at.y()) == header.rgb() && qGray(gray.pixel(at)) > ground + 32)
            light << at;
    }
    EXPECT_TRUE(light.isEmpty()) << light.size()
                                 << " of the wave's red pixels beside the header are light ink on the fill (" << ground
                                 << "), from " << light.value(0).x() << "," << light.value(0).y();
}

// A check box left empty beside its label, as a toolkit's classic check
// button draws it on its grey window: a white square sunk into the window
// (dark top and left edges, white bottom and right ones). The square is no
// light letter: the label's line is read as one stretch of dark text.
// (Taken for a light glyph, the square made a stretch of light text before
// the label, and the reader read it and the label's first letter as "fn"
// and "Z" or worse.)
TEST(TextLineFinder, anEmptyCheckBoxBesideItsLabelIsNoStretchOfLightText)
{
    const QColor window(0xd9, 0xd9, 0xd9);
    QFont font(TextFixture::fontFamily());
    font.setPixelSize(12);
    for (const QString &label : {QStringLiteral("Classic check box: keep old copies"), QStringLiteral("Compress")}) {
        QImage image = canvas({300, 30}, window);
        {
            QPainter painter(&image);
            painter.fillRect(QRect(2, 9, 11, 11), Qt::white);
            painter.setPen(QColor(0x82, 0x82, 0x82));
            painter.drawLine(2, 9, 12, 9);
            painter.drawLine(2, 9, 2, 18);
        }
        const QRect drawn = drawIn(font, image, label, {20, 19}, Qt::black);
        const Lines lines = find(image);
        const auto holds = std::find_if(lines.begin(), lines.end(),
            [&](const TextLineFinder::Line &line) { return line.box.intersects(drawn); });
        ASSERT_NE(holds, lines.end()) << label.toStdString() << ": no line";
        EXPECT_FALSE(holds->lightOnDark) << label.toStdString();
        for (const auto &[from, to] : holds->otherKind)
            ADD_FAILURE() << label.toStdString() << ": columns " << from << " to " << to << " taken for light text";
    }
}
