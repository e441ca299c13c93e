/*
 * Checks the two image formats and the export errors as plain values. For the formats it covers
 * the order allCases gives, each format's raw text and the exact-match parse back from it, the
 * file extension and the MIME type. For the errors it covers the message each one carries through
 * both description() and what(), and how two errors compare.
 */
#include "settings/ExportError.h"
#include "settings/ImageFormat.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(ImageFormatTest, RawValuesExtensionsAndOrder)
{
    EXPECT_EQ(allCases<ImageFormat>()[0], ImageFormat::png);
    EXPECT_EQ(allCases<ImageFormat>()[1], ImageFormat::jpeg);
    EXPECT_EQ(allCases<ImageFormat>().size(), 2u);
    // Raw values are upper case, and the extension can differ from them: JPEG's raw value is
    // "JPEG" but its extension is "jpg".
    EXPECT_EQ(rawValue(ImageFormat::png), u"PNG");
    EXPECT_EQ(rawValue(ImageFormat::jpeg), u"JPEG");
    EXPECT_EQ(ImageFormat(ImageFormat::png).fileExtension(), u"png");
    EXPECT_EQ(ImageFormat(ImageFormat::jpeg).fileExtension(), u"jpg");
    EXPECT_EQ(ImageFormat(ImageFormat::jpeg).mimeType(), u"image/jpeg");
    // The test requires the two formats to hash to different values.
    EXPECT_NE(qHash(ImageFormat(ImageFormat::png)), qHash(ImageFormat(ImageFormat::jpeg)));
}

TEST(ImageFormatTest, OnlyExactRawValuesMakeAFormat)
{
    const struct {
        const char *text;
        std::optional<ImageFormat> format;
    } cases[] = {
        {"PNG", ImageFormat::png},
        {"JPEG", ImageFormat::jpeg},
        {"png", std::nullopt},
        {"jpeg", std::nullopt},
        {"Jpeg", std::nullopt},
        {"JPG", std::nullopt},
        {" PNG", std::nullopt},
        {"", std::nullopt},
    };
    // Only the exact upper-case raw values parse. A change of case, the extension spelling "JPG",
    // a leading blank and the empty string all give nullopt.
    for (const auto &c : cases)
        EXPECT_EQ(fromRawValue<ImageFormat>(QString::fromUtf8(c.text)), c.format) << c.text;
}

TEST(ExportErrorTest, DescriptionsOfEveryCase)
{
    const struct {
        ExportError error;
        const char *text;
    } cases[] = {
        {ExportError::saveFailed(QStringLiteral("Permission denied")), "Failed to save: Permission denied"},
        {ExportError::fileLoadFailed(QUrl::fromLocalFile(QStringLiteral("/home/u/Desktop/shot.v2.png"))),
            "Failed to load screenshot from shot.v2.png"},
        {ExportError::encodingFailed(), "Failed to encode image"},
        {ExportError::clipboardFailed(), "Failed to copy to clipboard"},
        {ExportError::invalidPath(), "Invalid save path"},
    };
    // description() and what() must carry the same text, what() as a C string.
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
        EXPECT_STREQ(c.error.what(), c.text);
    }
    // Errors compare by case and by payload: two encoding failures are equal, while save failures
    // with different reasons are not.
    EXPECT_EQ(ExportError::encodingFailed(), ExportError::encodingFailed());
    EXPECT_NE(ExportError::saveFailed(QStringLiteral("a")), ExportError::saveFailed(QStringLiteral("b")));
}
