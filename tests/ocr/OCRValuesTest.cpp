#include "ocr/OCRError.h"
#include "ocr/OCRResult.h"
#include "ocr/PiiType.h"
#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

using namespace framelark;

TEST(OCRValues, recognitionLevelsByExactRawValue)
{
    EXPECT_EQ(fromRawValue<RecognitionLevel>(QString("accurate")), RecognitionLevel::accurate);
    EXPECT_EQ(fromRawValue<RecognitionLevel>(QString("fast")), RecognitionLevel::fast);
    for (const char *other : {"Fast", "Accurate", "", "fast "})
        EXPECT_FALSE(fromRawValue<RecognitionLevel>(QString(other)).has_value()) << other;
    EXPECT_EQ(allCases<RecognitionLevel>().size(), 2u);
    EXPECT_EQ(allCases<RecognitionLevel>()[0], RecognitionLevel::accurate);
}

TEST(OCRValues, personalDataKindsByRawValue)
{
    QStringList raw;
    for (PiiType type : allCases<PiiType>())
        raw << rawValue(type);
    EXPECT_EQ(raw, QStringList({"email", "phone", "url", "address", "filePath", "apiKey"}));
    EXPECT_FALSE(fromRawValue<PiiType>(QString("Email")).has_value());
}

TEST(OCRValues, errorDescriptions)
{
    EXPECT_EQ(OCRError::recognitionFailed("engine gone").description(), "Recognition failed: engine gone");
    EXPECT_EQ(OCRError::recognitionFailed("").description(), "Recognition failed: ");
    EXPECT_EQ(OCRError::invalidImage().description(), "Could not process the image");
    EXPECT_EQ(OCRError::recognitionInProgress().description(), "Recognition already in progress");
    EXPECT_EQ(OCRError::noTextFound().description(), "No text found in the selected region");
    EXPECT_STREQ(OCRError::invalidImage().what(), "Could not process the image");
}

TEST(OCRValues, observationsDifferByTheirIdAlone)
{
    const TextObservation a {QUuid::createUuid(), "line", 0.9f, {0, 0, 1, 0.1}};
    TextObservation b = a;
    EXPECT_EQ(a, b);
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}
