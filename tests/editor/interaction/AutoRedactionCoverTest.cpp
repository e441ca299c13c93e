#include "editor/interaction/AutoRedaction.h"
#include "editor/interaction/EditorViewModel.h"

#include "imaging/LineCover.h"
#include "ocr/PiiDetectionService.h"
#include "fakes/FakeTextRecognizer.h"
#include "platform/PlatformError.h"
#include "platform/TesseractTextRecognizer.h"
#include "support/ContactCard.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"
#include "support/UiTextCorpus.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace framelark;
using framelark::test::LogRecorder;
using framelark::test::TextFixture;
using framelark::test::UiTextCorpus;
using framelark::test::waitUntil;

namespace {

// Phone numbers as written in the United States, and international ones.
const PiiDetectionService &detection()
{
    static const PiiDetectionService service(QStringList {"US"});
    return service;
}

// One recogniser for the program; two workers leave cores to the tests that
// run beside this one.
TesseractTextRecognizer &tesseract()
{
    // Never destroyed: the engines it keeps open would be closed after the
    // exit has torn their library down (the library was loaded later).
    static auto *instance = new TesseractTextRecognizer(2);
    return *instance;
}

// Tesseract on a busy machine takes its time; the tests wait for the end,
// never for a clock.
constexpr int readingTimeoutMs = 180'000;

const QStringList lines = {
    QStringLiteral("Meeting notes for Friday"),
    QStringLiteral("Contact jane.doe@example.com about the invoice"),
    QStringLiteral("Release build shipped today"),
    QStringLiteral("Call +1 201-555-0123 after lunch"),
    QStringLiteral("Total storage used 42%"),
};
constexpr int emailLine = 1;
constexpr int phoneLine = 3;

// A pixel of a glyph, not the faint edge of one that smoothing adds: it
// differs from the card by a quarter of full contrast or more.
bool isInk(const QColor &pixel, const QColor &card)
{
    const int difference = std::max({std::abs(pixel.red() - card.red()), std::abs(pixel.green() - card.green()),
        std::abs(pixel.blue() - card.blue())});
    return difference >= 64;
}

// A screenshot of UI text: a card holding the lines above, at `cardOrigin`
// on a backdrop of another colour. `ink` gets the bounds of each line's
// glyphs.
QImage page(bool dark, QSize size, QPoint cardOrigin, QList<QRect> &ink)
{
    const QColor backdrop = dark ? QColor(0x11, 0x12, 0x14) : QColor(0xd8, 0xdb, 0xe0);
    const QColor card = dark ? QColor(0x1e, 0x1f, 0x22) : Qt::white;
    const QColor text = dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x20, 0x20, 0x20);
    QImage image(size, QImage::Format_RGB32);
    image.fill(backdrop);
    const QRect cardRect(cardOrigin, QSize(640, 60 + 34 * int(lines.size())));
    {
        QPainter painter(&image);
        painter.fillRect(cardRect, card);
        QFont font(TextFixture::fontFamily());
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(text);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(cardOrigin + QPoint(30, 50 + 34 * i), lines[i]);
    }
    ink.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QRect band(cardOrigin.x(), cardOrigin.y() + 50 + 34 * i - 20, cardRect.width(), 28);
        QRect bounds;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                if (isInk(image.pixelColor(x, y), card))
                    bounds |= QRect(x, y, 1, 1);
        ink.append(bounds);
    }
    return image;
}

std::string text(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QRectF rectF(const Rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// Whether a region covers pixels, up to the rounding of its way through
// normalised boxes.
testing::AssertionResult covers(const Rect &region, const QRect &pixels)
{
    const QRectF area = rectF(region).adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    if (area.contains(QRectF(pixels)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text(rectF(region)) << " leaves out some of " << text(pixels);
}

// An editor on a document of `image`, redacting with `recognizer`.
struct Editor {
    explicit Editor(const QImage &image, TextRecognizer &recognizer)
        : store(EditorState::fromImage(image, {}))
    {
        viewModel->setAutoRedactServices({&recognizer, &detection()});
    }

    bool redact()
    {
        viewModel->dispatch(EditorActions::AutoRedactPii {});
        return waitUntil([&] { return !viewModel->isAutoRedacting(); }, readingTimeoutMs);
    }

    const QList<EffectAnnotation> &effects() const { return store.state().list<EffectAnnotation>(); }

    PluginRegistry registry;
    EditorStateManager store;
    std::unique_ptr<EditorViewModel> viewModel = std::make_unique<EditorViewModel>(store, registry);
};

} // namespace

// The real recogniser on a rendered screenshot, light and dark: the e-mail
// and phone lines, and only they, are pixelated in one undo step; a second
// run finds them covered and adds nothing.
TEST(AutoRedactionTest, PixelatesExactlyTheLinesWithPersonalDataInOneStep)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QList<QRect> ink;
        const QImage image = page(dark, QSize(900, 420), QPoint(60, 50), ink);
        Editor editor(image, tesseract());
        QSignalSpy running(editor.viewModel.get(), &EditorViewModel::autoRedactingChanged);

        ASSERT_TRUE(editor.redact());
        EXPECT_EQ(running.size(), 2); // on, then off
        ASSERT_EQ(editor.effects().size(), 2);
        EXPECT_EQ(editor.store.undoStack().size(), 1);
        for (int e = 0; e < 2; ++e) {
            const EffectAnnotation &effect = editor.effects()[e];
            const int covered = e == 0 ? emailLine : phoneLine;
            EXPECT_EQ(effect.effectType, EffectType::obfuscate);
            EXPECT_EQ(effect.style.mode, ObfuscateMode::pixelate);
            EXPECT_EQ(effect.style.intensity, 20.0);
            EXPECT_TRUE(effect.style.seed && *effect.style.seed != 0);
            // The whole line under it, and nothing of its neighbours.
            EXPECT_TRUE(covers(effect.rect, ink[covered])) << "effect " << e;
            const QRectF area = rectF(effect.rect);
            for (int i = 0; i < ink.size(); ++i) {
                if (i != covered) {
                    EXPECT_FALSE(area.intersects(QRectF(ink[i]))) << "effect " << e << " over line " << i;
                }
            }
        }
        EXPECT_NE(editor.effects()[0].style.seed, editor.effects()[1].style.seed);

        const QList<EffectAnnotation> first = editor.effects();
        ASSERT_TRUE(editor.redact());
        EXPECT_EQ(editor.effects(), first);
        EXPECT_EQ(editor.store.undoStack().size(), 1);

        // The one step takes both away.
        editor.store.undo();
        EXPECT_TRUE(editor.effects().isEmpty());
    }
}

// A web page's contact card, a photo level with its title, the table's
// header and first rows: every e-mail address and phone number in the table
// is hidden, the first row's too, and the title and header are not.
TEST(AutoRedactionTest, HidesTheFirstRowsOfATableBesideAPhoto)
{
    for (const auto theme : {TextFixture::Theme::light, TextFixture::Theme::dark}) {
        SCOPED_TRACE(theme == TextFixture::Theme::dark ? "dark" : "light");
        const test::ContactCard card = test::ContactCard::render(theme);
        Editor editor(card.image, tesseract());
        ASSERT_TRUE(editor.redact());
        // The title and the header's cells come first; a name shares the
        // line of the address beside it, and so its region, or not.
        for (qsizetype i = 0; i < card.cells.size(); ++i) {
            const test::ContactCard::Cell &cell = card.cells[i];
            const bool hidden = std::any_of(editor.effects().begin(), editor.effects().end(),
                [&](const EffectAnnotation &effect) { return bool(covers(effect.rect, cell.ink)); });
            if (cell.personal) {
                EXPECT_TRUE(hidden) << cell.text.toStdString();
            } else if (i < 4) {
                EXPECT_FALSE(hidden) << cell.text.toStdString();
            }
        }
    }
}

// A form of a web page in a dark theme, Nimbus Sans 16 px (the Debian
// package fonts-urw-base35, installed with the tests): the reader takes
// the commas of the addresses for full stops. The street addresses are
// hidden, the note beside them is not.
TEST(AutoRedactionTest, HidesEuropeanStreetAddresses)
{
    const QString fontFile = QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    const int font = QFontDatabase::addApplicationFont(fontFile);
    ASSERT_GE(font, 0) << "install fonts-urw-base35";
    const struct {
        const char *label;
        const char *value;
        bool personal;
    } fields[] = {
        {"Address", "14 Rue de Rivoli, 75004 Paris", true},
        {"Office", "Via Roma 15, 00184 Roma", true},
        {"Notes", "Leave the parcel at the front desk", false},
    };
    QImage image(640, 160, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x2d, 0x31));
    {
        QPainter painter(&image);
        QFont nimbus(QFontDatabase::applicationFontFamilies(font).value(0));
        nimbus.setPixelSize(16);
        painter.setFont(nimbus);
        for (int i = 0; i < int(std::size(fields)); ++i) {
            const int baseline = 40 + 44 * i;
            painter.setPen(QColor(0x44, 0x47, 0x4d));
            painter.setBrush(QColor(0x1b, 0x1c, 0x1f));
            painter.drawRoundedRect(QRectF(118.5, baseline - 20.5, 380, 30), 4, 4);
            painter.setPen(QColor(0xa0, 0xa4, 0xaa));
            painter.drawText(20, baseline, QString::fromLatin1(fields[i].label));
            painter.setPen(QColor(0xe6, 0xe6, 0xe6));
            painter.drawText(126, baseline, QString::fromLatin1(fields[i].value));
        }
    }
    Editor editor(image, tesseract());
    ASSERT_TRUE(editor.redact());
    for (int i = 0; i < int(std::size(fields)); ++i) {
        // The value's ink left uncovered: none of it, the tails of the
        // commas included.
        int uncovered = 0;
        int ink = 0;
        const QRect field(120, 40 + 44 * i - 19, 376, 27);
        for (int y = field.top(); y <= field.bottom(); ++y) {
            for (int x = field.left(); x <= field.right(); ++x) {
                if (!isInk(image.pixelColor(x, y), QColor(0x1b, 0x1c, 0x1f)))
                    continue;
                ++ink;
                const QPointF centre(x + 0.5, y + 0.5);
                uncovered += std::none_of(editor.effects().begin(), editor.effects().end(),
                    [&](const EffectAnnotation &effect) { return rectF(effect.rect).contains(centre); });
            }
        }
        ASSERT_GT(ink, 100);
        if (fields[i].personal) {
            EXPECT_EQ(uncovered, 0) << fields[i].value;
        } else {
            EXPECT_EQ(uncovered, ink) << fields[i].value;
        }
    }
}

// With the screenshot cropped to its content, the regions are measured on
// the cropped picture, as every annotation is, so they still cover the text.
TEST(AutoRedactionTest, RegionsCoverTheirTextUnderTheAutoBalanceCrop)
{
    QList<QRect> ink;
    const QImage image = page(false, QSize(1400, 800), QPoint(420, 260), ink);
    Editor editor(image, tesseract());
    editor.store.setAutoBalance(true);
    const Rect crop = editor.store.state().canvas.autoBalanceCropRect;
    ASSERT_GT(crop.width, 0);
    ASSERT_LT(crop.width, 1400);
    ASSERT_GT(crop.x, 100);

    ASSERT_TRUE(editor.redact());
    ASSERT_EQ(editor.effects().size(), 2);
    const QPoint shift(int(std::round(crop.x)), int(std::round(crop.y)));
    EXPECT_TRUE(covers(editor.effects()[0].rect, ink[emailLine].translated(-shift)));
    EXPECT_TRUE(covers(editor.effects()[1].rect, ink[phoneLine].translated(-shift)));
}

// A crop that comes or goes while the text is read moves the regions with
// their text.
TEST(AutoRedactionTest, RegionsFollowACropMadeWhileTheTextIsRead)
{
    QList<QRect> ink;
    const QImage image = page(false, QSize(1400, 800), QPoint(420, 260), ink);
    FakeTextRecognizer fake;
    fake.held = true;
    fake.lines = {{QStringLiteral("jane.doe@example.com"), 0.9f, QRect(480, 320, 400, 20)}};
    Editor editor(image, fake);
    editor.viewModel->dispatch(EditorActions::AutoRedactPii {});
    editor.store.setAutoBalance(true);
    const Rect crop = editor.store.state().canvas.autoBalanceCropRect;
    ASSERT_GT(crop.x, 100);
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return !editor.viewModel->isAutoRedacting(); }));
    ASSERT_EQ(editor.effects().size(), 1);
    EXPECT_TRUE(covers(editor.effects()[0].rect, QRect(478, 318, 404, 24).translated(-int(crop.x), -int(crop.y))));
}

// What the recogniser is asked, and that a line it is unsure of is covered
// all the same: small print of addresses and keys is often read right with
// next to no confidence.
TEST(AutoRedactionTest, ReadsWithItsOwnSettingsAndCoversUnsureLinesToo)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    for (const float confidence : {0.0f, 0.12f, 0.29f, 0.95f}) {
        SCOPED_TRACE(confidence);
        fake.lines = {{QStringLiteral("Reply to jane.doe@example.com"), confidence, QRect(100, 50, 400, 20)}};
        Editor editor(image, fake);
        ASSERT_TRUE(editor.redact());
        ASSERT_EQ(editor.effects().size(), 1);
        EXPECT_TRUE(covers(editor.effects()[0].rect, QRect(98, 48, 404, 24)));
    }
    const TextRecognitionRequest request = fake.requests.last();
    EXPECT_EQ(request.effort, TextRecognitionRequest::Effort::accurate);
    EXPECT_EQ(request.languages, QStringList({"en-US", "vi-VN"}));
    EXPECT_TRUE(request.languageCorrection);
}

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

TEST(AutoRedactionTest, OneRunAtATimeAndItsLogHoldsNoPersonalData)
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    fake.held = true;
    fake.lines = {{QStringLiteral("Reply to jane.doe@example.com"), 0.9f, QRect(8, 10, 300, 20)},
        {QStringLiteral("Nothing to hide here"), 0.9f, QRect(8, 40, 300, 20)}};
    Editor editor(image, fake);
    LogRecorder log(QStringLiteral("framelark.autoredact"));

    editor.viewModel->dispatch(EditorActions::AutoRedactPii {});
    editor.viewModel->dispatch(EditorActions::AutoRedactPii {});
    EXPECT_TRUE(editor.viewModel->isAutoRedacting());
    EXPECT_EQ(fake.running, 1);
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return !editor.viewModel->isAutoRedacting(); }));
    EXPECT_EQ(fake.requests.size(), 1);
    EXPECT_EQ(editor.effects().size(), 1);

    const QStringList messages = log.messages();
    EXPECT_EQ(messages.count("Auto-redact started: image 800x400"), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains("OCR for PII: 2 observations"));
    EXPECT_TRUE(messages.contains("  OCR: 29 characters conf=0.900000 bbox=(0.010,0.925,0.375,0.050)"))
        << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.contains("Auto-redact: 1 effects created from 1 PII regions"));
    const Rect &r = editor.effects()[0].rect;
    EXPECT_TRUE(messages.contains(QStringLiteral("  Effect[0] type=email pixelRect=(%1,%2,%3,%4) text=29 characters")
                                      .arg(r.x, 0, 'f', 0)
                                      .arg(r.y, 0, 'f', 0)
                                      .arg(r.width, 0, 'f', 0)
                                      .arg(r.height, 0, 'f', 0)))
        << messages.join('\n').toStdString();
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains("jane") || m.contains("hide")) << m.toStdString();
}

TEST(AutoRedactionTest, NothingFoundOrAFailedReadingLeavesTheDocumentAndAllowsAnotherRun)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    Editor editor(image, fake);
    LogRecorder log(QStringLiteral("framelark.autoredact"));

    // No text at all.
    ASSERT_TRUE(editor.redact());
    EXPECT_TRUE(log.contains("OCR for PII: 0 observations"));
    EXPECT_TRUE(log.contains("Auto-redact: 0 effects created from 0 PII regions"));

    // A reading that fails.
    fake.failure = QStringLiteral("The text recognition engine could not load its data for eng");
    ASSERT_TRUE(editor.redact());
    EXPECT_TRUE(log.contains("Auto-redact failed: The text recognition engine could not load its data for eng"));
    EXPECT_TRUE(editor.effects().isEmpty());
    EXPECT_FALSE(editor.store.canUndo());

    // The user tries again, and this time it works.
    fake.failure.reset();
    fake.lines = {{QStringLiteral("Call +1 201-555-0123"), 0.9f, QRect(10, 10, 300, 20)}};
    ASSERT_TRUE(editor.redact());
    EXPECT_EQ(editor.effects().size(), 1);
    EXPECT_EQ(fake.requests.size(), 3);
}

// A kind of data that can't be looked for (the phone number matcher missing)
// fails the whole redaction with the reason: it never hides less in silence.
TEST(AutoRedactionTest, ASearchThatCannotRunRedactsNothingAndSaysWhy)
{
    struct BrokenDetection : PiiDetectionServiceProtocol {
        QList<RedactionRegion> detectPII(const QList<TextObservation> &, Size) const override
        {
            throw PlatformError(QStringLiteral("Phone numbers can't be looked for: the module is missing"));
        }
    } broken;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    fake.lines = {{QStringLiteral("jane.doe@example.com"), 0.9f, QRect(10, 10, 300, 20)}};
    Editor editor(image, fake);
    editor.viewModel->setAutoRedactServices({&fake, &broken});
    QSignalSpy failed(editor.viewModel.get(), &EditorViewModel::autoRedactFailed);
    LogRecorder log(QStringLiteral("framelark.autoredact"));

    ASSERT_TRUE(editor.redact());
    EXPECT_TRUE(editor.effects().isEmpty());
    EXPECT_FALSE(editor.store.canUndo());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString().toStdString(),
        "Phone numbers can't be looked for: the module is missing");
    EXPECT_TRUE(log.contains("Auto-redact failed: Phone numbers can't be looked for: the module is missing"));
}

// An editor closed while its text is read takes nothing with it.
TEST(AutoRedactionTest, AnEditorClosedDuringTheReadingIsLeftAlone)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    FakeTextRecognizer fake;
    fake.held = true;
    fake.lines = {{QStringLiteral("jane.doe@example.com"), 0.9f, QRect(10, 10, 300, 20)}};
    Editor editor(image, fake);
    editor.viewModel->dispatch(EditorActions::AutoRedactPii {});
    ASSERT_EQ(fake.running, 1);
    editor.viewModel.reset();
    fake.release();
    EXPECT_TRUE(waitUntil([&] { return fake.running == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.effects().isEmpty());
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
