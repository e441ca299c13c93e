/*
 * Tests the capture value types. For CaptureError, each factory's description() and what() text,
 * plus the code and domain of plain errors. For CaptureMode, equality by case and exact payload.
 * For CaptureResult, that a text capture holds no image and that defaults can be built and
 * returned from a QCoro task.
 */
#include "capture/CaptureError.h"
#include "capture/CaptureResult.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(CaptureErrorTest, DescriptionsOfEveryCase)
{
    const struct {
        CaptureError error;
        const char *text;
    } cases[] = {
        {CaptureError::captureFailed(CaptureError::captureAlreadyInProgress()),
            "Capture failed: Capture already in progress"},
        {CaptureError::captureFailed(CaptureError::displayNotFound()), "Capture failed: Display not found"},
        {CaptureError::captureFailed(CaptureError::cropFailed()), "Capture failed: Failed to crop image"},
        {CaptureError::fileWriteFailed(QStringLiteral("Disk full")), "Failed to save screenshot: Disk full"},
        {CaptureError::fileLoadFailed(QUrl::fromLocalFile(QStringLiteral("/a/b/c/shot.final.png"))),
            "Failed to load screenshot from shot.final.png"},
        {CaptureError::displayNotFound(), "Display not found"},
        {CaptureError::windowNotFound(), "Window not found"},
        {CaptureError::permissionDenied(), "Screen recording permission required"},
        {CaptureError::cancelled(), "Capture cancelled"},
        {CaptureError::encodingFailed(), "Failed to encode screenshot image"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
        // what() gives the same text as description(), as a UTF-8 C string.
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(CaptureErrorTest, PlainErrorsCarryDomainAndCode)
{
    // Codes are fixed numbers: 1, 2 and 3 for these three errors.
    EXPECT_EQ(CaptureError::captureAlreadyInProgress().code, 1);
    EXPECT_EQ(CaptureError::noBitmap().code, 2);
    EXPECT_EQ(CaptureError::cropFailed().code, 3);
    EXPECT_EQ(CaptureError::cropFailed().domain, QStringLiteral("Framelark"));
}

TEST(CaptureModeTest, EqualityIsByCaseAndPayload)
{
    const Rect r {10, 20, 30, 40};
    EXPECT_NE(CaptureMode::region(r, 1), CaptureMode::scroll(r, 1));
    EXPECT_NE(CaptureMode::region(r, 1), CaptureMode::region(r, 2));
    // Payload comparison is exact: a 0.000001 difference in height makes the modes unequal.
    EXPECT_NE(CaptureMode::region(r, 1), CaptureMode::region(Rect {10, 20, 30, 40.000001}, 1));
    EXPECT_EQ(CaptureMode::fullscreen(7), CaptureMode::fullscreen(7));
    // The same number under different cases stays unequal.
    EXPECT_NE(CaptureMode::fullscreen(1), CaptureMode::window(1));
}

TEST(CaptureResultTest, TextCaptureHasEmptyImageAndSelectionRect)
{
    const Rect selection {5, 6, 70, 80};
    const CaptureResult result {
        QImage(), std::nullopt, QDateTime::currentDateTime(), CaptureMode::ocr(selection, 3), selection};
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.rect, selection);
    EXPECT_FALSE(result.fileURL.has_value());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"));
    // withFileURL returns a copy carrying the URL; result itself is const and keeps none.
    EXPECT_EQ(result.withFileURL(file).fileURL, file);
}

TEST(CaptureResultTest, DefaultValuesCanBeMadeAndAwaited)
{
    static_assert(std::is_default_constructible_v<CaptureMode>);
    static_assert(std::is_default_constructible_v<CaptureResult>);
    // A default mode equals fullscreen on display 0.
    EXPECT_EQ(CaptureMode(), CaptureMode::fullscreen(0));
    // Returning a result from a coroutine shows CaptureResult works as a QCoro task value.
    auto make = []() -> QCoro::Task<CaptureResult> {
        co_return CaptureResult {}.withFileURL(QUrl(QStringLiteral("file:///x.png")));
    };
    const CaptureResult result = test::runTask(make());
    EXPECT_EQ(result.fileURL, QUrl(QStringLiteral("file:///x.png")));
}
