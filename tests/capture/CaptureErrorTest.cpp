/*
 * Checks the text each capture error gives, through both description() and what(), and the domain
 * and code that the plain errors carry.
 */
#include "capture/CaptureError.h"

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
        // what() must give the same text as description(), as a C string.
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(CaptureErrorTest, PlainErrorsCarryDomainAndCode)
{
    EXPECT_EQ(CaptureError::captureAlreadyInProgress().code, 1);
    EXPECT_EQ(CaptureError::noBitmap().code, 2);
    EXPECT_EQ(CaptureError::cropFailed().code, 3);
    EXPECT_EQ(CaptureError::cropFailed().domain, QStringLiteral("Framelark"));
}
