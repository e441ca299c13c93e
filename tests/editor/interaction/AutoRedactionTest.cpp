#include "editor/interaction/AutoRedaction.h"
#include "editor/interaction/AutoRedactionFixture.h"
#include "editor/interaction/EditorViewModel.h"
#include "fakes/FakeTextRecognizer.h"
#include "ocr/PiiDetectionService.h"
#include "platform/PlatformError.h"
#include "support/ContactCard.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"
#include "support/TextFixture.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace framelark;
using namespace framelark::test::redaction;
using framelark::test::LogRecorder;
using framelark::test::TextFixture;
using framelark::test::waitUntil;

namespace {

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
