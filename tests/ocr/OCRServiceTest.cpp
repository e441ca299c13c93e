#include "ocr/OCRService.h"

#include "ocr/OCRError.h"
#include "ocr/OCRTestSupport.h"
#include "fakes/FakeTextRecognizer.h"
#include "platform/QtPrinters.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace framelark;
using framelark::test::LogRecorder;

namespace {

struct Fixture {
    FakeTextRecognizer recognizer;
    std::unique_ptr<SettingsWriter> store = test::freshStore();
    OCRSettings settings {*store};
    OCRService service {recognizer, settings};
    QImage picture {QSize(200, 100), QImage::Format_RGB32};

    Fixture() { picture.fill(Qt::white); }
};

QStringList texts(const OCRResult &result)
{
    QStringList list;
    for (const TextObservation &o : result.observations)
        list << o.text;
    return list;
}

} // namespace

TEST(OCRService, keepsLinesAtOrAboveTheThresholdTopToBottom)
{
    Fixture f;
    // Boxes in a 200x100 picture, top-left origin.
    f.recognizer.lines = {
        {"low", 0.2f, QRect(0, 80, 50, 10)},
        {"B", 0.95f, QRect(100, 20, 50, 10)},
        {"exactly the threshold", 0.5f, QRect(0, 50, 50, 10)},
        {"A", 0.9f, QRect(0, 20, 50, 10)},
        {"just under", 0.49f, QRect(150, 60, 50, 10)},
        {"not a number", std::nanf(""), QRect(0, 70, 50, 10)},
    };
    LogRecorder log;
    const OCRResult result = test::runTask(f.service.recognizeText(f.picture));

    // Pieces of one line are one row, read left to right.
    EXPECT_EQ(texts(result), QStringList({"A B", "exactly the threshold"}));
    EXPECT_EQ(result.text, "A B\nexactly the threshold");
    EXPECT_EQ(result.recognitionLevel, RecognitionLevel::accurate);
    EXPECT_EQ(result.languagesUsed, QStringList({"en-US"}));
    EXPECT_GT(result.processingTime, 0);
    // Normalised, bottom-left origin: 20..30 of 100 from the top is 0.7..0.8;
    // the row spans both pieces and has the lower confidence.
    EXPECT_TRUE(test::nearlyEqual(result.observations[0].boundingBox, Rect({0, 0.7, 0.75, 0.1})));
    EXPECT_EQ(result.observations[0].confidence, 0.9f);
    EXPECT_NE(result.observations[0].id, result.observations[1].id);
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0].message, "OCR left out 3 doubtful lines standing apart");
    EXPECT_TRUE(log.lines[1].message.startsWith("OCR completed in "));
    EXPECT_TRUE(log.lines[1].message.endsWith("ms, 2 observations"));
    EXPECT_FALSE(f.service.isRecognizing());
}

// A doubtful line among confident ones is a line of their text (short
// lines of code score low); doubtful lines that stand apart from every
// confident one, or are of another height, and signs beside a line (what a
// reader makes of an icon) are what icons and specks make.
TEST(OCRService, aDoubtfulLineInABlockOfKeptTextStays)
{
    Fixture f;
    f.recognizer.lines = {
        {"else:", 0.97f, QRect(10, 10, 40, 10)},
        {"i += 1", 0.38f, QRect(30, 25, 45, 10)},
        {"return out", 0.96f, QRect(10, 40, 80, 10)},
        {"@", 0.3f, QRect(150, 40, 10, 10)},
        {"far below", 0.3f, QRect(10, 85, 80, 10)},
        {"taller", 0.3f, QRect(10, 55, 80, 30)},
        {"not a number", std::nanf(""), QRect(10, 25, 10, 10)},
    };
    const OCRResult result = test::runTask(f.service.recognizeText(f.picture));
    EXPECT_EQ(texts(result), QStringList({"else:", "i += 1", "return out"}));
    EXPECT_EQ(result.observations[1].confidence, 0.38f);
}

// Lines of text that all score low (a table of contents with dot leaders,
// a sheet's cells) are kept as a whole once one line of their block or row
// is sure, however many of them follow each other.
TEST(OCRService, aRunOfDoubtfulLinesInKeptTextStaysWhole)
{
    Fixture f;
    f.picture = QImage(QSize(400, 200), QImage::Format_RGB32);
    f.picture.fill(Qt::white);
    f.recognizer.lines = {
        {"Contents", 0.95f, QRect(10, 5, 80, 12)},
        {"1 Introduction ........ 1", 0.31f, QRect(10, 22, 200, 12)},
        {"2 Installation ........ 4", 0.28f, QRect(10, 39, 200, 12)},
        {"3 Usage ............... 9", 0.33f, QRect(10, 56, 200, 12)},
        {"4 Questions ........... 12", 0.3f, QRect(10, 73, 200, 12)},
        {"Date", 0.93f, QRect(10, 120, 40, 12)},
        {"Region", 0.92f, QRect(120, 120, 50, 12)},
        {"Units", 0.94f, QRect(230, 120, 40, 12)},
        {"2024-01-05", 0.35f, QRect(10, 137, 80, 12)},
        {"North", 0.41f, QRect(120, 137, 40, 12)},
        {"12", 0.9f, QRect(230, 137, 16, 12)},
        {"2024-01-06", 0.33f, QRect(10, 154, 80, 12)},
        {"South", 0.38f, QRect(120, 154, 40, 12)},
        {"7", 0.42f, QRect(230, 154, 8, 12)},
    };
    LogRecorder log;
    const OCRResult result = test::runTask(f.service.recognizeText(f.picture));
    // Blanks within a row stand for the gaps between cells.
    QStringList rows;
    for (const QString &row : result.text.split(u'\n'))
        rows << row.simplified();
    EXPECT_EQ(rows,
        QStringList({"Contents", "1 Introduction ........ 1", "2 Installation ........ 4", "3 Usage ............... 9",
            "4 Questions ........... 12", "", "Date Region Units", "2024-01-05 North 12", "2024-01-06 South 7"}));
    EXPECT_FALSE(log.contains("doubtful lines standing apart")) << log.messages().join('\n').toStdString();
}

// Where no line reaches the threshold (two short lines of code, a line of
// small print by itself), the doubtful lines are all the text the user
// framed: they are given, not "No Text Found". Nothing read at all is an
// empty success.
TEST(OCRService, doubtfulLinesWithNothingSurerBesideThemAreGiven)
{
    Fixture f;
    f.recognizer.lines = {
        {"i += 1", 0.27f, QRect(0, 14, 40, 10)},
        {"x <= 3 && y >= 4", 0.31f, QRect(0, 0, 100, 10)},
        {"not a number", std::nanf(""), QRect(0, 40, 10, 10)},
    };
    LogRecorder log;
    OCRResult result = test::runTask(f.service.recognizeText(f.picture));
    EXPECT_EQ(result.text, "x <= 3 && y >= 4\ni += 1");
    EXPECT_EQ(result.observations.size(), 2);
    EXPECT_TRUE(log.contains("OCR kept 2 doubtful lines: none is surer")) << log.messages().join('\n').toStdString();

    f.recognizer.lines = {};
    result = test::runTask(f.service.recognizeText(f.picture));
    EXPECT_EQ(result.text, "");
    EXPECT_TRUE(result.observations.isEmpty());
}

TEST(OCRService, passesTheSettingsToTheRecogniser)
{
    struct Case {
        const char *name;
        QVariant level; // as stored
        QStringList languages;
        bool correction;
        TextRecognitionRequest request;
        RecognitionLevel reported;
    };
    const QList<Case> cases = {
        {"fast", "fast", {"vi-VN", "en-US"}, false, {TextRecognitionRequest::Effort::fast, {"vi-VN", "en-US"}, false},
            RecognitionLevel::fast},
        {"anything else is accurate", "Fast", {}, true, {TextRecognitionRequest::Effort::accurate, {"en-US"}, true},
            RecognitionLevel::accurate},
    };
    for (const auto &c : cases) {
        Fixture f;
        auto store = test::freshStore();
        store->write({{"ocrRecognitionLevel", c.level}});
        OCRSettings settings(*store);
        settings.setLanguages(c.languages);
        settings.setUsesLanguageCorrection(c.correction);
        OCRService service(f.recognizer, settings);
        const OCRResult result = test::runTask(service.recognizeText(f.picture));
        ASSERT_EQ(f.recognizer.requests.size(), 1) << c.name;
        EXPECT_EQ(f.recognizer.requests.first(), c.request) << c.name;
        EXPECT_EQ(result.recognitionLevel, c.reported) << c.name;
        EXPECT_EQ(result.languagesUsed, c.request.languages) << c.name;
    }
}

TEST(OCRService, oneRecognitionAtATime)
{
    Fixture f;
    f.recognizer.held = true;
    f.recognizer.lines = {{"first", 0.9f, QRect(0, 0, 10, 10)}};
    QCoro::Task<OCRResult> first = f.service.recognizeText(f.picture);
    EXPECT_TRUE(f.service.isRecognizing());

    LogRecorder log;
    try {
        test::runTask(f.service.recognizeText(f.picture));
        ADD_FAILURE() << "a second recognition started";
    } catch (const OCRError &error) {
        EXPECT_EQ(error, OCRError::recognitionInProgress());
        EXPECT_EQ(error.description(), "Recognition already in progress");
    }
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(f.recognizer.requests.size(), 1);

    f.recognizer.release();
    EXPECT_EQ(test::runTask(std::move(first)).text, "first");
    EXPECT_FALSE(f.service.isRecognizing());
}

TEST(OCRService, aPictureWithoutPixelsFailsAndLeavesTheServiceIdle)
{
    Fixture f;
    EXPECT_THROW(test::runTask(f.service.recognizeText(QImage())), OCRError);
    EXPECT_FALSE(f.service.isRecognizing());
    EXPECT_TRUE(f.recognizer.requests.isEmpty());
    EXPECT_NO_THROW(test::runTask(f.service.recognizeText(f.picture)));
}

TEST(OCRService, aRecogniserFailureIsLoggedAndPassedOnUnchanged)
{
    Fixture f;
    f.recognizer.failure = "No text recognition data is installed in /nowhere";
    LogRecorder log;
    try {
        test::runTask(f.service.recognizeText(f.picture));
        ADD_FAILURE() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.description(), "No text recognition data is installed in /nowhere");
    }
    EXPECT_EQ(log.messages(), QStringList({"OCR failed: No text recognition data is installed in /nowhere"}));
    EXPECT_EQ(log.lines.value(0).type, QtCriticalMsg);
    EXPECT_FALSE(f.service.isRecognizing());
}

TEST(OCRService, aRegionOfInterestReadsOnlyThatPartAndKeepsBoxesOnTheWholePicture)
{
    Fixture f;
    f.recognizer.lines = {{"inside", 0.9f, QRect(10, 5, 20, 10)}};
    // The right half of the picture's bottom half, bottom-left origin.
    const OCRResult result = test::runTask(f.service.recognizeText(f.picture, Rect {0.5, 0, 0.5, 0.5}));
    ASSERT_EQ(f.recognizer.images.size(), 1);
    EXPECT_EQ(f.recognizer.images.first().size(), QSize(100, 50));
    ASSERT_EQ(result.observations.size(), 1);
    // Pixels 110..130 x 55..65 of 200x100.
    EXPECT_TRUE(test::nearlyEqual(result.observations[0].boundingBox, Rect({0.55, 0.35, 0.1, 0.1})));
}

TEST(OCRService, offersTheRecognisersLanguagesOrEnglish)
{
    Fixture f;
    f.recognizer.languages = {"en-US", "vi-VN"};
    EXPECT_EQ(f.service.supportedLanguages(), QStringList({"en-US", "vi-VN"}));

    f.recognizer.languages.clear();
    LogRecorder log;
    EXPECT_EQ(f.service.supportedLanguages(), QStringList({"en-US"}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].message.startsWith("Failed to get supported languages: "));
}
