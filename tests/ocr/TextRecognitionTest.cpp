#include "ocr/OCRService.h"
#include "ocr/OCRTestSupport.h"
#include "support/TextFixture.h"
#include "platform/PlatformError.h"
#include "platform/QtPrinters.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/TextEngines.h"
#include "support/LogRecorder.h"
#include "support/ResidentMemory.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::TextFixture;

namespace {

// One recogniser for the whole program: its engines live on its workers.
// Two of them read lines in parallel, and leave cores to the tests that run
// beside this one.
TesseractTextRecognizer &recognizer()
{
    static TesseractTextRecognizer instance(2);
    return instance;
}

// The observations back in the picture's pixels, for the fixture's check.
QList<TextFixture::Reading> readings(const OCRResult &result, QSize size)
{
    QList<TextFixture::Reading> list;
    for (const TextObservation &o : result.observations) {
        const Rect topDown = flipY(o.boundingBox, 1.0);
        list.append({o.text,
            QRectF(topDown.x * size.width(), topDown.y * size.height(), topDown.width * size.width(),
                topDown.height * size.height())
                .toRect()});
    }
    return list;
}

OCRResult recognise(const QImage &image, OCRSettings &settings)
{
    OCRService service(recognizer(), settings);
    return test::runTask(service.recognizeText(image));
}

} // namespace

// UI text from 11 to 16 pixels, light and dark, in two columns whose lines
// do not line up.
TEST(TextRecognition, readsScreenshotTextAlmostWithoutFault)
{
    OCRSettings settings(test::freshStore());
    for (const auto theme : {TextFixture::Theme::light, TextFixture::Theme::dark}) {
        for (int pixelSize = 11; pixelSize <= 16; ++pixelSize) {
            const TextFixture fixture = TextFixture::render(pixelSize, theme);
            const OCRResult result = recognise(fixture.image, settings);
            QString differences;
            const double accuracy
                = fixture.characterAccuracy(readings(result, fixture.image.size()), &differences);
            const std::string name = std::to_string(pixelSize) + " px, "
                + (theme == TextFixture::Theme::dark ? "dark" : "light");
            EXPECT_GE(accuracy, 0.99) << name << "\n" << differences.toStdString();

            // The sidebar whole, then the page, each top to bottom.
            const QList<TextFixture::Reading> read = readings(result, fixture.image.size());
            QStringList sidebar;
            QStringList page;
            for (qsizetype i = 0; i < read.size(); ++i) {
                const bool inSidebar = read[i].box.center().x() < TextFixture::sidebarWidth;
                ASSERT_FALSE(inSidebar && !page.isEmpty()) << name << ": " << read[i].text.toStdString();
                (inSidebar ? sidebar : page) << read[i].text;
                if (i > 0 && inSidebar == (read[i - 1].box.center().x() < TextFixture::sidebarWidth)) {
                    ASSERT_GT(read[i].box.top(), read[i - 1].box.top()) << name;
                }
            }
            EXPECT_EQ(result.text, sidebar.join('\n') + "\n\n" + page.join('\n')) << name;
        }
    }
}

TEST(TextRecognition, theFastLevelReadsLightTextAsWell)
{
    auto store = test::freshStore();
    store->setValue("ocrRecognitionLevel", "fast");
    OCRSettings settings(std::move(store));
    const TextFixture fixture = TextFixture::render(14, TextFixture::Theme::light);
    const OCRResult result = recognise(fixture.image, settings);
    EXPECT_EQ(result.recognitionLevel, RecognitionLevel::fast);
    QString differences;
    EXPECT_GE(fixture.characterAccuracy(readings(result, fixture.image.size()), &differences), 0.99)
        << differences.toStdString();
}

TEST(TextRecognition, readsTheLanguagesAskedFor)
{
    // Vietnamese stacks accents above and below its letters.
    const QString line = QString::fromUtf8("Cập nhật phần mềm trước thứ Sáu");
    QImage image(900, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(TextFixture::fontFamily());
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(20, 50, line);
    }
    OCRSettings settings(test::freshStore());
    settings.setLanguages({"vi-VN"});
    const OCRResult result = recognise(image, settings);
    EXPECT_LE(test::editDistance(result.text, line), 1) << result.text.toStdString();
    EXPECT_EQ(result.languagesUsed, QStringList({"vi-VN"}));
}

TEST(TextRecognition, languagesWithoutDataAreSkippedWithALogLine)
{
    OCRSettings settings(test::freshStore());
    settings.setLanguages({"xx-XX", "en-US"});
    const TextFixture fixture = TextFixture::render(16, TextFixture::Theme::light, QSize(600, 120));
    test::LogRecorder log;
    const OCRResult result = recognise(fixture.image, settings);
    EXPECT_TRUE(log.contains("Text recognition: no data for language xx-XX, skipping it"))
        << log.messages().join('\n').toStdString();
    EXPECT_FALSE(result.text.isEmpty());
}

TEST(TextRecognition, withoutLanguageDataTheRecognitionFails)
{
    const QString empty = test::testTempDir() + "/no-tessdata";
    QDir().mkpath(empty);
    TesseractTextRecognizer bare(1, empty);
    EXPECT_TRUE(bare.supportedLanguages().isEmpty());
    OCRSettings settings(test::freshStore());
    OCRService service(bare, settings);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_THROW(test::runTask(service.recognizeText(image)), PlatformError);
}

TEST(TextRecognition, aBlankPictureHasNoText)
{
    OCRSettings settings(test::freshStore());
    for (const QColor &colour : {QColor(Qt::white), QColor(0x1e, 0x1f, 0x22)}) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colour);
        const OCRResult result = recognise(image, settings);
        EXPECT_EQ(result.text, "");
        EXPECT_TRUE(result.observations.isEmpty());
    }
}

// A tray program reads text now and then: once its engines have gone unused
// for their time, what they and their readings took goes back to the system.
TEST(TextRecognition, theEnginesMemoryGoesBackOnceTheyExpire)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator replaces glibc's heap";
#endif
    TesseractTextRecognizer local(2, {}, std::chrono::milliseconds(300));
    OCRSettings settings(test::freshStore());
    OCRService service(local, settings);
    const TextFixture fixture = TextFixture::render(12, TextFixture::Theme::light);
    ASSERT_TRUE(TextEngines::load());
    const double before = test::anonymousResidentMiB();
    EXPECT_FALSE(test::runTask(service.recognizeText(fixture.image)).text.isEmpty());
    EXPECT_EQ(local.engineCount(), 2);
    const double reading = test::anonymousResidentMiB();
    EXPECT_TRUE(test::waitUntil([&] { return local.engineCount() == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return test::anonymousResidentMiB() < before + 8; }, 3000))
        << test::anonymousResidentMiB() - before << " MiB more than before the engines were made ("
        << reading - before << " while they were open)";
}

TEST(TextRecognition, offersTheInstalledLanguages)
{
    const QStringList languages = recognizer().supportedLanguages();
    EXPECT_EQ(languages.value(0), "en-US");
    EXPECT_TRUE(languages.contains("vi-VN"));
}
