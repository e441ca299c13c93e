/*
 * Checks FileExportService, which joins the settings to a FileExporter: the suggested name takes
 * the default format unless one is given, saveToFolder writes into the settings' folder under that
 * name, and saveToFile writes to exactly the URL given.
 */
#include "settings/FileExportService.h"
#include "settings/FileExporter.h"
#include "settings/SettingsTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

TEST(FileExportServiceTest, WritesByTheSettingsWithoutConfirming)
{
    QTemporaryDir home;
    SettingsFile file;
    auto settings = file.open();
    settings->setSaveFolder(QUrl::fromLocalFile(home.filePath(QStringLiteral("out"))));
    settings->setDefaultFormat(ImageFormat::jpeg);
    FileExporter writer;
    FileExportService service(*settings, writer);

    EXPECT_TRUE(service.suggestedFilename().endsWith(QLatin1String(".jpg")));
    EXPECT_TRUE(service.suggestedFilename(ImageFormat::png).startsWith(QLatin1String("Corvalink_")));

    const QUrl inFolder = std::get<QUrl>(runExport(service.saveToFolder(testPicture())));
    EXPECT_EQ(QFileInfo(inFolder.toLocalFile()).absolutePath(), home.filePath(QStringLiteral("out")));
    EXPECT_TRUE(inFolder.toLocalFile().endsWith(QLatin1String(".jpg")));

    const QUrl target = QUrl::fromLocalFile(home.filePath(QStringLiteral("exact.png")));
    EXPECT_EQ(std::get<QUrl>(runExport(service.saveToFile(testPicture(3, 3), target, ImageFormat::png))), target);
    // A second save to the same URL replaces the 3 by 3 picture with the 4 by 4 one, with no
    // confirmation and no numbered name.
    EXPECT_EQ(std::get<QUrl>(runExport(service.saveToFile(testPicture(4, 4), target, ImageFormat::png))), target);
    EXPECT_EQ(QImage(target.toLocalFile()).size(), QSize(4, 4));
}

