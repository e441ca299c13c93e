#include "ocr/OCRService.h"
#include "ocr/OCRTestSupport.h"
#include "ocr/TextRecognitionSupport.h"
#include "platform/PlatformError.h"
#include "platform/ProcessMemory.h"
#include "platform/QtPrinters.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/TextEngines.h"
#include "support/LogRecorder.h"
#include "support/ResidentMemory.h"
#include "support/TextFixture.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace framelark;
using framelark::test::recognise;
using framelark::test::recognizer;
using framelark::test::TextFixture;

namespace {

// How long a recogniser's worker may take to close its expired engines and
// give their memory back, on a machine busy with other work.
constexpr int givingBackMs = 20000;

// How long the recognisers of the tests below keep their engines unused:
// long enough that what a reading left resident is counted before the
// engines go, on a slow build on a busy machine too (the work after a
// reading, putting its lines together, took longer than 300 ms there).
std::chrono::milliseconds expiry()
{
    return std::chrono::milliseconds(test::scaledMs(2000));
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

} // namespace

// UI text from 11 to 16 pixels, light and dark, in two columns whose lines
// do not line up.
TEST(TextRecognition, readsScreenshotTextAlmostWithoutFault)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    for (const auto theme : {TextFixture::Theme::light, TextFixture::Theme::dark}) {
        for (int pixelSize = 11; pixelSize <= 16; ++pixelSize) {
            const TextFixture fixture = TextFixture::render(pixelSize, theme);
            const OCRResult result = recognise(fixture.image, settings);
            QString differences;
            const double accuracy = fixture.characterAccuracy(readings(result, fixture.image.size()), &differences);
            const std::string name
                = std::to_string(pixelSize) + " px, " + (theme == TextFixture::Theme::dark ? "dark" : "light");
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
    store->write({{"ocrRecognitionLevel", "fast"}});
    OCRSettings settings(*store);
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
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    settings.setLanguages({"vi-VN"});
    const OCRResult result = recognise(image, settings);
    EXPECT_LE(test::editDistance(result.text, line), 1) << result.text.toStdString();
    EXPECT_EQ(result.languagesUsed, QStringList({"vi-VN"}));
}

TEST(TextRecognition, languagesWithoutDataAreSkippedWithALogLine)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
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
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    OCRService service(bare, settings);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_THROW(test::runTask(service.recognizeText(image)), PlatformError);
}

TEST(TextRecognition, aBlankPictureHasNoText)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    for (const QColor &colour : {QColor(Qt::white), QColor(0x1e, 0x1f, 0x22)}) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colour);
        const OCRResult result = recognise(image, settings);
        EXPECT_EQ(result.text, "");
        EXPECT_TRUE(result.observations.isEmpty());
    }
}

// A tray program reads text now and then: once its engines have gone unused
// for their time, what they and their readings took goes back to the system,
// the memory their workers' heaps kept free for more among it (8 MB of the
// 36 MB the two engines took here, had it stayed).
TEST(TextRecognition, theEnginesMemoryGoesBackOnceTheyExpire)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator replaces glibc's heap";
#endif
    TesseractTextRecognizer local(2, {}, expiry());
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    OCRService service(local, settings);
    const TextFixture fixture = TextFixture::render(12, TextFixture::Theme::light);
    ASSERT_TRUE(TextEngines::load());
    const double before = test::anonymousResidentMiB();
    EXPECT_FALSE(test::runTask(service.recognizeText(fixture.image)).text.isEmpty());
    const double reading = test::anonymousResidentMiB();
    ASSERT_EQ(local.engineCount(), 2) << "the engines went before what they took was counted";
    EXPECT_TRUE(test::waitUntil([&] { return local.engineCount() == 0; }));
    // The engines are counted out at once; a worker closes them and gives
    // their memory back after that, seconds later on a busy machine.
    EXPECT_TRUE(test::waitUntil([&] { return test::anonymousResidentMiB() < before + 4; }, givingBackMs))
        << test::anonymousResidentMiB() - before << " MiB more than before the engines were made (" << reading - before
        << " while they were open)";
}

// Once the engines have gone unused for their time, the resident pages of
// the libraries they brought go as well; the next reading takes them in
// again and reads the same text.
TEST(TextRecognition, theLibrariesPagesGoWithTheEnginesAndComeBackForTheNextReading)
{
    TesseractTextRecognizer local(2, {}, expiry());
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    OCRService service(local, settings);
    const TextFixture fixture = TextFixture::render(12, TextFixture::Theme::light);
    ASSERT_TRUE(TextEngines::load());
    const QSet<QString> libraries = TextEngines::libraries();
    // What the reading keeps resident, at its most: the pages are shared,
    // and another recogniser of this program whose engines expire meanwhile
    // (the one the tests before this one used) lets them go as well, so
    // that a slow reading ends with fewer of them resident than it used.
    qint64 reading = 0;
    QTimer sample;
    sample.setInterval(50);
    QObject::connect(
        &sample, &QTimer::timeout, [&] { reading = std::max(reading, ProcessMemory::residentFileKiB(libraries)); });
    sample.start();
    const QString first = test::runTask(service.recognizeText(fixture.image)).text;
    sample.stop();
    ASSERT_FALSE(first.isEmpty());
    reading = std::max(reading, ProcessMemory::residentFileKiB(libraries));
    EXPECT_TRUE(test::waitUntil([&] { return local.engineCount() == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return ProcessMemory::residentFileKiB(libraries) < reading / 4; }, givingBackMs))
        << ProcessMemory::residentFileKiB(libraries) << " KiB of " << reading << " still resident";
    EXPECT_EQ(test::runTask(service.recognizeText(fixture.image)).text, first);
}

// Quitting: once finished, the recogniser makes no engine and closes none,
// and a recognition asked for then fails with the reason.
TEST(TextRecognition, aFinishedRecogniserReadsNoMore)
{
    ASSERT_TRUE(TextEngines::load());
    TesseractTextRecognizer local(2);
    local.prepare({TextRecognitionRequest::Effort::accurate, {"en-US"}, true});
    // Each engine reads its language's data: seconds on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] { return local.engineCount() == 2; }, 60000));
    local.finish();
    const TextFixture fixture = TextFixture::render(12, TextFixture::Theme::light);
    try {
        test::runTask(local.recognize(fixture.image, {TextRecognitionRequest::Effort::accurate, {"en-US"}, true}));
        ADD_FAILURE() << "a finished recogniser still read text";
    } catch (const PlatformError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("quitting")) << error.what();
    }
    // Engines for other languages would take the place of these.
    local.prepare({TextRecognitionRequest::Effort::accurate, {"vi-VN"}, true});
    local.finish();
    EXPECT_EQ(local.engineCount(), 2);
}

namespace {

const char *threadsChildVariable = "FRAMELARK_OCR_THREADS_CHILD";

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// The other process's side of the next test; skipped in a normal run. An
// engine made on this thread reads a line on another, which counts the
// process's threads before and after.
TEST(TextRecognitionChildProcess, ReadOnAnotherThread)
{
    if (qEnvironmentVariableIsEmpty(threadsChildVariable))
        GTEST_SKIP() << "runs only as the second process of another test";
    const TextEngines *module = TextEngines::load();
    ASSERT_TRUE(module);
    const QByteArray path = TesseractTextRecognizer::defaultDataPath().toLocal8Bit();
    FramelarkLineReader *reader = module->openLineReader(path.constData(), "eng", 1);
    ASSERT_TRUE(reader);
    QImage line(360, 32, QImage::Format_Grayscale8);
    line.fill(Qt::white);
    {
        QPainter painter(&line);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(line.rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("total = count * 2"));
    }
    int added = -1;
    QString read;
    std::thread other([&] {
        const int before = threadCount();
        float confidence = 0;
        char *text = module->readLine(reader, line.constBits(), line.width(), line.height(), int(line.bytesPerLine()),
            96, 0, &confidence, nullptr, nullptr);
        read = QString::fromUtf8(text);
        module->free(text);
        added = threadCount() - before;
    });
    other.join();
    module->closeLineReader(reader);
    EXPECT_FALSE(read.isEmpty());
    EXPECT_EQ(added, 0) << "threads the engine started to read one line";
}

// An engine reads its line on the thread it is used on alone, whichever
// thread made it: the lines are read side by side already, and teams of
// threads within each only spun and fought the other readers for the cores
// (a region took several times as long on a busy machine). The test runner
// limits those teams for every test; the other process runs without the
// limit, with teams of four where they are let.
TEST(TextRecognition, anEngineReadsOnTheThreadItIsUsedOnAlone)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(threadsChildVariable), QStringLiteral("1"));
    environment.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("4"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=TextRecognitionChildProcess.ReadOnAnotherThread")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ]"))) << output.toStdString();
}

TEST(TextRecognition, offersTheInstalledLanguages)
{
    const QStringList languages = recognizer().supportedLanguages();
    EXPECT_EQ(languages.value(0), "en-US");
    EXPECT_TRUE(languages.contains("vi-VN"));
}
