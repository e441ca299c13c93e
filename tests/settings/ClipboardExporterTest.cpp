/*
 * Checks that ClipboardExporter puts a picture on the clipboard as PNG data and as an image, and
 * that runExport gives nullopt on success and the matching ExportError when encoding or the
 * clipboard fails.
 */
#include "settings/ClipboardExporter.h"
#include "fakes/FakeClipboard.h"
#include "settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(ClipboardExporterTest, PutsThePictureOnTheClipboardAsPng)
{
    FakeClipboard clipboard;
    ClipboardExporter exporter(clipboard);
    const QImage picture = testPicture();

    EXPECT_EQ(runExport(exporter.copyToClipboard(picture)), std::nullopt);
    EXPECT_EQ(clipboard.changes, 1);
    EXPECT_TRUE(clipboard.png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(samePixels(QImage::fromData(clipboard.png, "PNG"), picture));
    EXPECT_TRUE(samePixels(clipboard.image, picture));
}

TEST(ClipboardExporterTest, FailuresAreReported)
{
    FakeClipboard clipboard;
    ClipboardExporter exporter(clipboard);
    clipboard.setText(QStringLiteral("before"));

    // An empty image fails to encode before the clipboard is written, so the earlier text stays.
    EXPECT_EQ(runExport(exporter.copyToClipboard(QImage())), ExportError::encodingFailed());
    EXPECT_EQ(clipboard.text, u"before");

    clipboard.failing = true;
    EXPECT_EQ(runExport(exporter.copyToClipboard(testPicture())), ExportError::clipboardFailed());
}
