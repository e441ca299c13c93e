/*
 * Tests the mapping between language tags and Tesseract data names in both directions, and the
 * listing of installed data in a folder.
 */
#include "platform/TesseractLanguages.h"

#include "platform/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace framelark;

TEST(TesseractLanguages, tagsToDataNames)
{
    struct Case {
        const char *tag;
        std::optional<QString> name;
    };
    // Tags match whatever their case and with '-' or '_' between parts; a region can choose the
    // script, as zh-TW gives chi_tra, while bare zh gives chi_sim; unknown and empty tags give no
    // name.
    const QList<Case> cases = {
        {"en-US", "eng"},
        {"en", "eng"},
        {"EN-gb", "eng"},
        {"vi-VN", "vie"},
        {"de_DE", "deu"},
        {"nb-NO", "nor"},
        {"zh-Hant", "chi_tra"},
        {"zh-Hant-HK", "chi_tra"},
        {"zh-TW", "chi_tra"},
        {"zh-Hans", "chi_sim"},
        {"zh-CN", "chi_sim"},
        {"zh", "chi_sim"},
        {"xx-XX", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TesseractLanguages::dataName(c.tag), c.name) << c.tag;
}

TEST(TesseractLanguages, dataNamesToTags)
{
    EXPECT_EQ(TesseractLanguages::tag("eng"), "en-US");
    EXPECT_EQ(TesseractLanguages::tag("vie"), "vi-VN");
    EXPECT_EQ(TesseractLanguages::tag("chi_tra"), "zh-Hant");
    // osd has no tag, so it maps to nothing.
    EXPECT_EQ(TesseractLanguages::tag("osd"), std::nullopt);
}

TEST(TesseractLanguages, installedDataInTableOrder)
{
    const QString folder = test::testTempDir() + "/tessdata-listing";
    QDir().mkpath(folder);
    for (const char *file : {"vie.traineddata", "osd.traineddata", "eng.traineddata", "deu.txt"}) {
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only .traineddata files of known languages count, listed eng before vie rather than in the
    // order they were made; osd and the .txt file are left out, and a missing folder gives an
    // empty list.
    EXPECT_EQ(TesseractLanguages::installed(folder), QStringList({"eng", "vie"}));
    EXPECT_TRUE(TesseractLanguages::installed(folder + "/missing").isEmpty());
}
