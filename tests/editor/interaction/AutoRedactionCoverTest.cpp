#include "editor/interaction/AutoRedaction.h"
#include "editor/interaction/AutoRedactionFixture.h"
#include "fakes/FakeTextRecognizer.h"
#include "imaging/LineCover.h"
#include "support/TestSupport.h"
#include "support/UiTextCorpus.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using namespace framelark;
using namespace framelark::test::redaction;
using framelark::test::UiTextCorpus;

// A region covers its line's box two pixels beyond it, for the smoothed
// edges of the glyphs, runs along the line to the next thing on the page
// however far (here the picture's edges), so that where it ends tells
// nothing of where the text does, and reaches a random way farther above
// and below (up to half a cell); never beyond the picture, and never onto
// other text.
TEST(AutoRedactionTest, RegionsRunAlongToTheNextThingAndReachARandomWayAcrossButNeverOntoOtherText)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    const struct {
        QRect box;
        QRect line; // the box two pixels wider, within the picture
    } cases[] = {
        {QRect(100, 50, 400, 20), QRect(98, 48, 404, 24)},
        {QRect(0, 490, 300, 10), QRect(0, 488, 302, 12)},
        {QRect(700, 0, 300, 1), QRect(698, 0, 302, 3)},
    };
    for (const auto &c : cases) {
        QSet<int> tops;
        QSet<int> bottoms;
        for (int run = 0; run < 8; ++run) {
            fake.lines = {{QStringLiteral("Reply to jane.doe@example.com"), 0.9f, c.box}};
            Editor editor(image, fake);
            ASSERT_TRUE(editor.redact());
            ASSERT_EQ(editor.effects().size(), 1);
            const QRectF region = rectF(editor.effects()[0].rect);
            EXPECT_TRUE(covers(editor.effects()[0].rect, c.line));
            EXPECT_EQ(region.left(), 0) << text(region);
            EXPECT_EQ(region.right(), image.width()) << text(region);
            const double across = AutoRedaction::reachAcross * AutoRedaction::pixelSize + 1;
            EXPECT_TRUE(QRectF(image.rect()).contains(region)) << text(region);
            EXPECT_TRUE(QRectF(c.line).adjusted(-1000, -across, 1000, across).contains(region)) << text(region);
            tops.insert(int(region.top()));
            bottoms.insert(int(region.bottom()));
        }
        EXPECT_GT(tops.size() + bottoms.size(), 3) << "the reach is not drawn anew";
    }

    // A word to the right of the line and a line above it stop the region
    // two pixels short of their ink.
    QImage crowded = image;
    {
        QPainter painter(&crowded);
        painter.fillRect(QRect(520, 52, 30, 14), QColor(90, 90, 90));
        painter.fillRect(QRect(60, 20, 600, 14), QColor(90, 90, 90));
    }
    for (int run = 0; run < 8; ++run) {
        fake.lines = {{QStringLiteral("Reply to jane.doe@example.com"), 0.9f, QRect(100, 50, 400, 20)}};
        Editor editor(crowded, fake);
        ASSERT_TRUE(editor.redact());
        ASSERT_EQ(editor.effects().size(), 1);
        const QRectF region = rectF(editor.effects()[0].rect);
        EXPECT_LE(region.right(), 518) << text(region);
        EXPECT_GE(region.top(), 36) << text(region);
    }
}

// A line whose letters run together into one piece, so that where they
// stand cannot be told, is covered by the rows a line of its font and
// size takes, not by rows that hug its ink: how tall its cover is tells
// nothing of its letters.
TEST(AutoRedactionTest, ALineWhoseLettersCannotBeToldGetsTheRowsOfItsSizeNotOfItsInk)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    int runsTogether = 0;
    for (const UiTextCorpus::Setup &font : UiTextCorpus::fonts())
        for (const int size : {13, 16, 24}) {
            const auto coverOf = [&](const QString &text, int spacing) {
                QImage image(size * 20, 200, QImage::Format_RGB32);
                image.fill(Qt::white);
                {
                    QPainter painter(&image);
                    QFont face(font.family);
                    face.setPixelSize(size);
                    face.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
                    face.setBold(spacing < 0);
                    painter.setFont(face);
                    painter.setPen(Qt::black);
                    painter.drawText(size, 100, text);
                }
                QRect ink;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) != qRgb(255, 255, 255))
                            ink |= QRect(x, y, 1, 1);
                RedactionRegion region;
                region.rect = Rect::fromQRectF(QRectF(ink));
                struct {
                    QRect ink;
                    AutoRedaction::Cover cover;
                    bool letters;
                } found {ink, AutoRedaction::fixedCover(region, image),
                    LineCover::lettersOf(image, ink.adjusted(-2, -2, 2, 2)).has_value()};
                return found;
            };
            const std::string line = font.family.toStdString() + " " + std::to_string(size) + " px";
            const auto words = coverOf(QStringLiteral("Name: oxen"), 0);
            // The bold letters of "mmmm" overlap into one piece.
            const auto runTogether = coverOf(QStringLiteral("mmmm"), -size / 2);
            ASSERT_TRUE(words.letters) << line;
            // The thin arches of some faces break apart at small sizes.
            if (runTogether.letters)
                continue;
            ++runsTogether;
            EXPECT_TRUE(runTogether.cover.rows.contains(runTogether.ink)) << line;
            EXPECT_EQ(runTogether.cover.rows.top(), words.cover.rows.top()) << line;
            EXPECT_EQ(runTogether.cover.rows.bottom(), words.cover.rows.bottom()) << line;
        }
    EXPECT_GE(runsTogether, 10) << "too few lines whose letters run together to tell anything";
}

// The reader may read only some of an address in a sheet's cell (the rest
// of it, under the spelling checker's wave, it leaves out of its box, or
// takes into the name in the cell before): the cover takes the whole
// address, whatever part of it the box took, and none of the cells
// beside it, nor past a border between cells.
TEST(AutoRedactionTest, TheCoverOfAnAddressTakesAllOfItWhereverTheReadersBoxEnds)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages(), QStringList()) << "install these";
    const QString name = QStringLiteral("Marco Bellini");
    const QString phone = QStringLiteral("+33 1 42 68 53 00");
    // The addresses, and which letters of each the reader's box took.
    const struct {
        QString address;
        std::vector<std::pair<qsizetype, qsizetype>> read;
    } addresses[] = {
        {QStringLiteral("marco.bellini@example.it"), {{9, 14}, {0, 5}, {14, 24}, {6, 13}}},
        {QStringLiteral("hanna_weiss@example.de"), {{0, 5}, {6, 11}, {12, 22}}},
    };
    for (const auto &[address, read] : addresses) {
        for (const UiTextCorpus::Setup &font : UiTextCorpus::fonts())
            for (const int size : {11, 13, 16})
                for (const bool dark : {false, true})
                    for (const bool border : {false, true}) {
                        const QRgb page = dark ? qRgb(0x1c, 0x1c, 0x1c) : qRgb(255, 255, 255);
                        QImage image(size * 50, size * 5, QImage::Format_RGB32);
                        image.fill(page);
                        QFont face(font.family);
                        face.setPixelSize(size);
                        const QFontMetrics metrics(face);
                        const int baseline = size * 3;
                        const int addressAt = size + metrics.horizontalAdvance(name) + size * 2;
                        const int addressEnd = addressAt + metrics.horizontalAdvance(address);
                        // The next cell: right after its border, or a blank cell's width on.
                        const int borderAt = addressEnd + 2;
                        const int phoneAt = border ? borderAt + 3 : addressEnd + size * 3;
                        // Each cell's text alone, for its ink (a glyph may
                        // reach out of its advance), and all of them together.
                        const auto drawn = [&](const QString *only) {
                            QImage cells = image.copy();
                            QPainter painter(&cells);
                            painter.setFont(face);
                            painter.setPen(dark ? QColor(0xee, 0xee, 0xee) : QColor(Qt::black));
                            const std::pair<int, const QString *> texts[]
                                = {{size, &name}, {addressAt, &address}, {phoneAt, &phone}};
                            for (const auto &[at, text] : texts)
                                if (!only || only == text)
                                    painter.drawText(at, baseline, *text);
                            if (border && !only) {
                                painter.setPen(QColor(0xc0, 0xc0, 0xc0));
                                painter.drawLine(borderAt, 0, borderAt, cells.height() - 1);
                            }
                            return cells;
                        };
                        const auto inkOf = [&](const QString &text) {
                            const QImage alone = drawn(&text);
                            QRect ink;
                            for (int y = 0; y < alone.height(); ++y)
                                for (int x = 0; x < alone.width(); ++x)
                                    if (alone.pixel(x, y) != page)
                                        ink |= QRect(x, y, 1, 1);
                            return ink;
                        };
                        const QRect nameInk = inkOf(name);
                        const QRect addressInk = inkOf(address);
                        const QRect phoneInk = inkOf(phone);
                        image = drawn(nullptr);
                        for (const auto &[first, last] : read) {
                            const int left = addressAt + metrics.horizontalAdvance(address.left(first));
                            const int right = addressAt + metrics.horizontalAdvance(address.left(last)) - 1;
                            RedactionRegion region;
                            region.rect = Rect::fromQRectF(
                                QRectF(QRect(QPoint(left, addressInk.top()), QPoint(right, addressInk.bottom()))));
                            const QRect rows = AutoRedaction::fixedCover(region, image).rows;
                            const std::string what = font.family.toStdString() + " " + std::to_string(size) + " px"
                                + (dark ? " dark" : " light") + (border ? " with a border" : "") + ", read "
                                + address.mid(first, last - first).toStdString();
                            EXPECT_LE(rows.left(), addressInk.left()) << what;
                            EXPECT_GE(rows.right(), addressInk.right()) << what;
                            EXPECT_GT(rows.left(), nameInk.right()) << what;
                            EXPECT_LT(rows.right(), phoneInk.left()) << what;
                        }
                    }
    }
}

// Every pixel a line's glyphs touch lies inside its region, however faint:
// the reader's box can end at the line's foot and leave out the tails of
// its commas.
TEST(AutoRedactionTest, RegionsHoldEveryPixelOfTheirLine)
{
    // Nothing but the commas drops below the line.
    const QString line = QStringLiteral("14 Rue de Rivoli, 75004 Paris");
    const int sizes[] = {11, 13, 16, 20, 24};
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    for (const UiTextCorpus::Setup &font : UiTextCorpus::fonts()) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(font.family.toStdString() + (dark ? " dark" : " light"));
            const QColor pageColour = dark ? QColor(0x2b, 0x2d, 0x31) : Qt::white;
            QImage image(700, 60 * int(std::size(sizes)), QImage::Format_RGB32);
            image.fill(pageColour);
            {
                QPainter painter(&image);
                for (int i = 0; i < int(std::size(sizes)); ++i) {
                    // In a field of a form, as a page shows it.
                    painter.setPen(dark ? QColor(0x44, 0x47, 0x4d) : QColor(0xc4, 0xc7, 0xcc));
                    painter.setBrush(dark ? QColor(0x1b, 0x1c, 0x1f) : QColor(0xf6, 0xf7, 0xf9));
                    const QRectF field(30.5, 60 * i + 36 - sizes[i] * 1.3 + 0.5, 600, sizes[i] * 1.9);
                    painter.drawRoundedRect(field, 4, 4);
                    QFont face(font.family);
                    face.setPixelSize(sizes[i]);
                    painter.setFont(face);
                    painter.setPen(dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20));
                    painter.drawText(40, 60 * i + 36, line);
                }
            }
            Editor editor(image, tesseract());
            ASSERT_TRUE(editor.redact());
            for (int i = 0; i < int(std::size(sizes)); ++i) {
                int left = 0;
                QPoint example;
                // The field's inside, its border left out.
                const QRect inside(33, 60 * i + 36 - int(sizes[i] * 1.3) + 3, 594, int(sizes[i] * 1.9) - 4);
                const QColor field = image.pixelColor(inside.topLeft());
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    for (int x = inside.left(); x <= inside.right(); ++x) {
                        if (image.pixelColor(x, y) == field)
                            continue;
                        const QPointF centre(x + 0.5, y + 0.5);
                        if (std::none_of(editor.effects().begin(), editor.effects().end(),
                                [&](const EffectAnnotation &effect) { return rectF(effect.rect).contains(centre); })) {
                            example = QPoint(x, y);
                            ++left;
                        }
                    }
                }
                EXPECT_EQ(left, 0) << sizes[i] << " px: (" << example.x() << "," << example.y()
                                   << ") and more left out";
            }
        }
    }
}

// A text editor's lines at its own tight spacing, where the dots of one
// line's i and j and the tops of its capitals come within a pixel or two of
// the descenders of the line above: the region over a line with personal
// data holds every pixel of it and not one of the lines around it, whatever
// the reader's box took in of them.
TEST(AutoRedactionTest, RegionsAtATightLineSpacingLeaveTheLinesAroundThemWhole)
{
    const QStringList editorLines = {
        QStringLiteral("Release notes (draft)"),
        QStringLiteral("Version 2.4.1 released on 12 March"),
        QStringLiteral("Contact: jane.doe@example.com"),
        QStringLiteral("[10:03] Tom: Meeting moved to Thursday afternoon"),
        QStringLiteral("Invoice INV-2024-0193"),
        QStringLiteral("+44 20 7946 0958"),
        QStringLiteral("Quiet joy in a big jigsaw"),
    };
    const int personal[] = {2, 5};
    const struct {
        const char *file;
        const char *package;
        int pixelSize;
        int pitch; // the editor's line height
    } faces[] = {
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "fonts-urw-base35", 16, 17},
        {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", "fonts-urw-base35", 13, 15},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "fonts-liberation2", 13, 15},
        {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", "fonts-liberation", 13, 15},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core", 13, 15},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core", 14, 17},
    };
    for (const auto &face : faces) {
        for (const bool dark : {false, true}) {
            const UiTextCorpus::Setup font = UiTextCorpus::font(
                QString::fromLatin1(face.file), face.pixelSize, dark ? UiTextCorpus::Theme::dark : UiTextCorpus::Theme::light);
            ASSERT_FALSE(font.family.isEmpty()) << face.file << " is missing: install " << face.package;
            SCOPED_TRACE(font.family.toStdString() + " " + std::to_string(face.pixelSize) + (dark ? " dark" : " light"));
            const QColor pageColour = dark ? QColor(0x24, 0x24, 0x24) : Qt::white;
            const QColor textColour = dark ? QColor(0xde, 0xdd, 0xda) : QColor(0x20, 0x20, 0x20);
            const QSize size(640, face.pitch * int(editorLines.size()) + 20);
            QFont qfont(font.family);
            qfont.setPixelSize(face.pixelSize);
            const int ascent = QFontMetrics(qfont).ascent();
            // Each line alone, for its ink, and all of them on one page.
            const auto drawn = [&](qsizetype only) {
                QImage image(size, QImage::Format_RGB32);
                image.fill(pageColour);
                QPainter painter(&image);
                painter.setFont(qfont);
                painter.setPen(textColour);
                for (qsizetype i = 0; i < editorLines.size(); ++i)
                    if (only < 0 || i == only)
                        painter.drawText(QPoint(4, 10 + face.pitch * int(i) + ascent), editorLines[i]);
                return image;
            };
            const QImage page = drawn(-1);
            QList<QList<QPoint>> ink;
            QList<QRect> boxes;
            for (qsizetype i = 0; i < editorLines.size(); ++i) {
                const QImage alone = drawn(i);
                ink.append(QList<QPoint>());
                boxes.append(QRect());
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        if (alone.pixel(x, y) != pageColour.rgb()) {
                            ink.back().append(QPoint(x, y));
                            boxes.back() |= QRect(x, y, 1, 1);
                        }
            }
            for (const int line : personal) {
                for (int run = 0; run < 6; ++run) {
                    RedactionRegion region;
                    region.rect = Rect::fromQRectF(QRectF(boxes[line]));
                    const QRectF area = rectF(AutoRedaction::effect(region, page).rect);
                    const auto under = [&](QPoint p) { return area.contains(QPointF(p) + QPointF(0.5, 0.5)); };
                    EXPECT_TRUE(std::all_of(ink[line].begin(), ink[line].end(), under))
                        << editorLines[line].toStdString() << " " << text(area);
                    for (qsizetype other = 0; other < editorLines.size(); ++other) {
                        if (other != line) {
                            EXPECT_TRUE(std::none_of(ink[other].begin(), ink[other].end(), under))
                                << editorLines[other].toStdString() << " under the region over "
                                << editorLines[line].toStdString() << " " << text(area);
                        }
                    }
                }
            }
        }
    }
}

namespace {

struct Page {
    std::string name;
    UiTextCorpus corpus;
};

// The areas Redact lays over the page, with the real reader.
QList<QRectF> coversOf(const UiTextCorpus &page)
{
    Editor editor(page.image, tesseract());
    EXPECT_TRUE(editor.redact());
    QList<QRectF> covers;
    for (const EffectAnnotation &effect : editor.effects())
        covers.append(rectF(effect.rect));
    return covers;
}

// Every line with personal data is hidden whole, and no plain line loses a
// pixel to `covers`.
void expectEveryPersonalLineHiddenAndNoPlainOneCut(const UiTextCorpus &page, const QList<QRectF> &covers)
{
    for (const UiTextCorpus::Line &line : page.lines) {
        const double share = UiTextCorpus::coveredShare(line, covers);
        if (line.entry.personal())
            EXPECT_LE((1 - share) * double(line.ink.size()), 2.5) << line.entry.text.toStdString() << " shows";
        else
            EXPECT_EQ(share, 0) << line.entry.text.toStdString() << " is cut";
    }
}

void expectEveryPersonalLineHiddenAndNoPlainOneCut(const QList<Page> &pages)
{
    ASSERT_FALSE(pages.isEmpty());
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        expectEveryPersonalLineHiddenAndNoPlainOneCut(page.corpus, coversOf(page.corpus));
    }
}

} // namespace

// Pages drawn as an office program draws a contacts sheet (a grid, grey
// headers, the spelling checker's red wave under every link and address)
// and as a text editor shows notes at its own tight line spacing.
TEST(AutoRedactionTest, HidesEveryPersonalLineOfASheetAndOfAnEditorAndNoPlainOne)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    QList<Page> pages;
    for (const UiTextCorpus::Theme theme : {UiTextCorpus::Theme::light, UiTextCorpus::Theme::dark}) {
        for (const int size : {11, 13}) {
            const UiTextCorpus::Setup sans = UiTextCorpus::liberation(QStringLiteral("Sans"), size, theme);
            pages.append({"sheet, " + sans.name().toStdString(), UiTextCorpus::sheet(sans, UiTextCorpus::sheetEntries())});
        }
        const UiTextCorpus::Setup nimbus = UiTextCorpus::font(
            QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"), 16, theme);
        pages.append({"editor, " + nimbus.name().toStdString(), UiTextCorpus::editor(nimbus, UiTextCorpus::noteEntries(), 17)});
        const UiTextCorpus::Setup serif = UiTextCorpus::liberation(QStringLiteral("Serif"), 13, theme);
        pages.append({"editor, " + serif.name().toStdString(), UiTextCorpus::editor(serif, UiTextCorpus::noteEntries(), 15)});
    }
    expectEveryPersonalLineHiddenAndNoPlainOneCut(pages);
}

// A sheet's rows of cells stand close: a link is cut at its cell's edge
// right before a note (the arrow drawn over its last letters, which the
// reader may take for one word with the note's first across the border),
// an e-mail address ends a few pixels before the phone number's cell. The reader reads some of a row as one line; the cells with
// personal data are hidden and the plain ones beside them, a name or a
// note, keep every pixel. At the smaller sizes the spelling checker's wave
// under a link or an address runs down onto the cell's border: none of it
// shows there either, which would tell how long the hidden text was.
TEST(AutoRedactionTest, HidesTheCellsOfARowThatHoldPersonalDataAndNotThePlainCellsBesideThem)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    int onTheBorder = 0;
    for (const UiTextCorpus::Theme theme : {UiTextCorpus::Theme::light, UiTextCorpus::Theme::dark}) {
        for (const int size : {11, 13, 16}) {
            const UiTextCorpus::Setup sans = UiTextCorpus::liberation(QStringLiteral("Sans"), size, theme);
            SCOPED_TRACE(sans.name().toStdString());
            const UiTextCorpus page
                = UiTextCorpus::sheet(sans, UiTextCorpus::contactRows(), UiTextCorpus::contactColumns(size));
            const QList<QRectF> covers = coversOf(page);
            expectEveryPersonalLineHiddenAndNoPlainOneCut(page, covers);
            for (const UiTextCorpus::Line &line : page.lines) {
                if (!line.entry.personal())
                    continue;
                for (int y = line.inkBox.bottom() + 1; y <= line.inkBox.bottom() + 2; ++y)
                    for (int x = line.inkBox.left(); x <= line.inkBox.right(); ++x) {
                        if (page.image.pixel(x, y) != qRgb(255, 0, 0))
                            continue;
                        ++onTheBorder;
                        EXPECT_TRUE(std::any_of(covers.begin(), covers.end(),
                            [&](const QRectF &r) { return r.contains(QPointF(x + 0.5, y + 0.5)); }))
                            << line.entry.text.toStdString() << "'s wave shows at " << x << "," << y;
                    }
            }
        }
    }
    EXPECT_GT(onTheBorder, 0);
}

// Links and addresses too long for a sheet's narrow first column run on
// over the empty cells beside it, over the borders between them, as an
// office program draws them: each is hidden whole, its end beyond a border
// too, and the plain cells under and over them keep every pixel.
TEST(AutoRedactionTest, HidesTheWholeOfATextThatRunsOnOverTheBordersOfEmptyCells)
{
    ASSERT_EQ(UiTextCorpus::missingFontPackages().join(u' ').toStdString(), "") << "install these";
    QList<Page> pages;
    for (const UiTextCorpus::Theme theme : {UiTextCorpus::Theme::light, UiTextCorpus::Theme::dark}) {
        for (const int size : {11, 13}) {
            const UiTextCorpus::Setup sans = UiTextCorpus::liberation(QStringLiteral("Sans"), size, theme);
            QList<QList<UiTextCorpus::Entry>> rows;
            for (const UiTextCorpus::Entry &entry : UiTextCorpus::sheetEntries())
                rows.append({entry});
            pages.append({"sheet, " + sans.name().toStdString(),
                UiTextCorpus::sheet(sans, rows, {size * 9, size * 6, size * 6, size * 6})});
        }
    }
    expectEveryPersonalLineHiddenAndNoPlainOneCut(pages);
}

namespace {

QList<QRectF> coversMadeBy(const Editor &editor)
{
    QList<QRectF> covers;
    for (const EffectAnnotation &effect : editor.effects())
        covers.append(rectF(effect.rect));
    return covers;
}

// The pixels of a part of the page that no cover takes, row by row.
QList<QPoint> pixelsLeftShowing(const QList<QRectF> &covers, const QRect &part)
{
    QList<QPoint> shown;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QPointF middle(x + 0.5, y + 0.5);
            if (std::none_of(covers.begin(), covers.end(), [&](const QRectF &r) { return r.contains(middle); }))
                shown << QPoint(x, y);
        }
    return shown;
}

} // namespace

// A row of a real office sheet, 11 px: a link in its cell with the spelling
// checker's wave under it, the note "Sent the invoice" in the next cell, and
// the feet and tops of the rows above and below. The link is hidden whole,
// down to the wave's lowest row, and the note keeps every pixel. (The
// wave's middle row, left standing in the line's picture, ran into the
// link's dots: the reader read "Ww. example org/contact", no link, and
// nothing was covered.)
TEST(AutoRedactionTest, HidesALinkUnderTheSpellingCheckersWaveInARowOfARealSheet)
{
    const QImage picture(QStringLiteral(FRAMELARK_SHEET_LINK_ROW));
    ASSERT_FALSE(picture.isNull());
    Editor editor(picture, tesseract());
    ASSERT_TRUE(editor.redact());
    const QList<QRectF> covers = coversMadeBy(editor);
    const QRect link(QPoint(29, 7), QPoint(154, 16));
    const QRect note(QPoint(202, 7), QPoint(219, 14));
    const QList<QPoint> shown = pixelsLeftShowing(covers, link);
    EXPECT_TRUE(shown.isEmpty()) << shown.size() << " of the link's pixels show, from " << shown.value(0).x() << ","
                                 << shown.value(0).y();
    for (const QRectF &r : covers)
        EXPECT_FALSE(r.intersects(QRectF(note))) << text(r) << " cuts the note";
}

// A row of a real office sheet, 11 px: an e-mail address in its cell with
// the spelling checker's wave under it, its crests right under the letters'
// feet, between the name and company before it and the phone and link
// after it, and a note at the row's end. The address is hidden whole, down
// to the wave, and the name, the company and the note keep every pixel.
// (The reader took the wave's crests into the letters: "p" became "R", the
// "@l" an "M" and ".org" ".ora", "Raul.dubojs Moire-wines.ora", which was
// no address, and nothing covered it.)
TEST(AutoRedactionTest, HidesAnAddressUnderTheSpellingCheckersWaveInARowOfARealSheet)
{
    const QImage picture(QStringLiteral(FRAMELARK_SHEET_ADDRESS_ROW));
    ASSERT_FALSE(picture.isNull());
    Editor editor(picture, tesseract());
    ASSERT_TRUE(editor.redact());
    const QList<QRectF> covers = coversMadeBy(editor);
    const QRect address(QPoint(189, 9), QPoint(325, 18));
    const QList<QPoint> shown = pixelsLeftShowing(covers, address);
    EXPECT_TRUE(shown.isEmpty()) << shown.size() << " of the address's pixels show, from " << shown.value(0).x()
                                 << "," << shown.value(0).y();
    const QRect nameAndCompany(QPoint(30, 9), QPoint(159, 16));
    const QRect note(QPoint(637, 9), QPoint(754, 16));
    for (const QRectF &r : covers) {
        EXPECT_FALSE(r.intersects(QRectF(nameAndCompany))) << text(r) << " cuts the name or the company";
        EXPECT_FALSE(r.intersects(QRectF(note))) << text(r) << " cuts the note";
    }
}
