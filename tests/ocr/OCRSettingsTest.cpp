#include "ocr/OCRSettings.h"

#include "ocr/OCRTestSupport.h"
#include "platform/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace framelark;

TEST(OCRSettings, freshStoreReadsTheDefaults)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    EXPECT_EQ(settings.recognitionLevel(), RecognitionLevel::accurate);
    EXPECT_EQ(settings.confidenceThreshold(), 0.5);
    EXPECT_EQ(settings.languages(), QStringList({"en-US"}));
    EXPECT_TRUE(settings.usesLanguageCorrection());
    EXPECT_TRUE(settings.autoCopyToClipboard());
    EXPECT_TRUE(settings.showNotification());
    EXPECT_TRUE(settings.showResultAlert());
}

TEST(OCRSettings, readsWhatTheStoreHoldsUnderItsKeys)
{
    struct Case {
        const char *key;
        QVariant stored;
        QVariant read; // through the property of that key
    };
    const QList<Case> cases = {
        {"ocrRecognitionLevel", "fast", QVariant::fromValue(RecognitionLevel::fast)},
        {"ocrRecognitionLevel", "FAST", QVariant::fromValue(RecognitionLevel::accurate)},
        {"ocrRecognitionLevel", "", QVariant::fromValue(RecognitionLevel::accurate)},
        {"ocrConfidenceThreshold", 0.65, 0.65},
        {"ocrConfidenceThreshold", "0.9", 0.9},
        // A stored 5.0 would drop every line; 0.1 keeps guesses.
        {"ocrConfidenceThreshold", 5.0, 1.0},
        {"ocrConfidenceThreshold", 0.1, 0.5},
        {"ocrConfidenceThreshold", "high", 0.5},
        {"ocrLanguages", QByteArray(R"(["vi-VN","en-US"])"), QStringList({"vi-VN", "en-US"})},
        {"ocrLanguages", QByteArray("[]"), QStringList({"en-US"})},
        {"ocrLanguages", QByteArray(R"({"en":1})"), QStringList({"en-US"})},
        {"ocrLanguages", QByteArray("[1,2]"), QStringList({"en-US"})},
        {"ocrLanguages", QByteArray("[\"de-DE\""), QStringList({"en-US"})},
        {"ocrUsesLanguageCorrection", false, false},
        {"ocrUsesLanguageCorrection", "false", false},
        {"ocrAutoCopyToClipboard", "0", false},
        {"ocrShowNotification", "nonsense", true},
        // Hand edits read as the export settings read them.
        {"ocrShowNotification", "no", false},
        {"ocrShowNotification", " False ", false},
        {"ocrUsesLanguageCorrection", "yes", true},
        {"ocrAutoCopyToClipboard", "2", true},
        {"ocrAutoCopyToClipboard", "0.0", false},
        {"ocrShowResultAlert", false, false},
    };
    const QMap<QString, const char *> property = {
        {"ocrRecognitionLevel", "recognitionLevel"},
        {"ocrConfidenceThreshold", "confidenceThreshold"},
        {"ocrLanguages", "languages"},
        {"ocrUsesLanguageCorrection", "usesLanguageCorrection"},
        {"ocrAutoCopyToClipboard", "autoCopyToClipboard"},
        {"ocrShowNotification", "showNotification"},
        {"ocrShowResultAlert", "showResultAlert"},
    };
    for (const auto &c : cases) {
        auto store = test::freshStore();
        store->write({{c.key, c.stored}});
        OCRSettings settings(*store);
        EXPECT_EQ(settings.property(property.value(c.key)), c.read) << c.key << " " << c.stored.toString().toStdString();
    }
}

TEST(OCRSettings, writesUnderItsKeysAndSurvivesAReload)
{
    const QString path = test::testTempDir() + "/ocr-written.conf";
    {
        SettingsWriter file(path, QSettings::IniFormat);
        OCRSettings settings(file);
        settings.setRecognitionLevel(RecognitionLevel::fast);
        settings.setConfidenceThreshold(0.95);
        settings.setLanguages({"vi-VN", "en-US"});
        settings.setUsesLanguageCorrection(false);
        settings.setAutoCopyToClipboard(false);
        settings.setShowNotification(false);
        settings.setShowResultAlert(false);
    }
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value("ocrRecognitionLevel").toString(), "fast");
    EXPECT_EQ(raw.value("ocrLanguages").toByteArray(), R"(["vi-VN","en-US"])");

    SettingsWriter file(path, QSettings::IniFormat);
    OCRSettings reloaded(file);
    EXPECT_EQ(reloaded.recognitionLevel(), RecognitionLevel::fast);
    EXPECT_EQ(reloaded.confidenceThreshold(), 0.95);
    EXPECT_EQ(reloaded.languages(), QStringList({"vi-VN", "en-US"}));
    EXPECT_FALSE(reloaded.usesLanguageCorrection());
    EXPECT_FALSE(reloaded.autoCopyToClipboard());
    EXPECT_FALSE(reloaded.showNotification());
    EXPECT_FALSE(reloaded.showResultAlert());
}

TEST(OCRSettings, thresholdIsHeldWithinItsBoundsWhenWritten)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    settings.setConfidenceThreshold(1.5);
    EXPECT_EQ(settings.confidenceThreshold(), 1.0);
    settings.setConfidenceThreshold(0.2);
    EXPECT_EQ(settings.confidenceThreshold(), 0.5);
    settings.setConfidenceThreshold(std::nan(""));
    EXPECT_EQ(settings.confidenceThreshold(), 0.5);
}

// Earlier versions' default of 0.8 dropped lines the recogniser read right;
// kept in a store from then, it reads as today's default. One chosen now
// stays as chosen.
TEST(OCRSettings, theFormerDefaultThresholdReadsAsTodays)
{
    const QString path = test::testTempDir() + "/ocr-threshold.conf";
    QSettings(path, QSettings::IniFormat).setValue("ocrConfidenceThreshold", 0.8);
    {
        SettingsWriter file(path, QSettings::IniFormat);
        OCRSettings settings(file);
        EXPECT_EQ(settings.confidenceThreshold(), 0.5);
        settings.setConfidenceThreshold(0.8);
        EXPECT_EQ(settings.confidenceThreshold(), 0.8);
    }
    SettingsWriter file(path, QSettings::IniFormat);
    OCRSettings reloaded(file);
    EXPECT_EQ(reloaded.confidenceThreshold(), 0.8);

    // Other values kept from then read as they were.
    auto store = test::freshStore();
    store->write({{"ocrConfidenceThreshold", 0.75}});
    EXPECT_EQ(OCRSettings(*store).confidenceThreshold(), 0.75);
}

TEST(OCRSettings, anEmptyLanguageListReadsAsEnglish)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    settings.setLanguages({});
    EXPECT_EQ(settings.languages(), QStringList({"en-US"}));
}

// The Preferences page binds to these signals: they fire on a real change
// only, with the value as it now reads.
TEST(OCRSettings, signalsOnlyRealChanges)
{
    const auto store = test::freshStore();
    OCRSettings settings(*store);
    QSignalSpy level(&settings, &OCRSettings::recognitionLevelChanged);
    QSignalSpy threshold(&settings, &OCRSettings::confidenceThresholdChanged);
    QSignalSpy languages(&settings, &OCRSettings::languagesChanged);
    QSignalSpy copy(&settings, &OCRSettings::autoCopyToClipboardChanged);

    settings.setRecognitionLevel(RecognitionLevel::accurate);
    settings.setConfidenceThreshold(0.5);
    settings.setLanguages({"en-US"});
    settings.setAutoCopyToClipboard(true);
    // Both read as the same held or defaulted value.
    settings.setLanguages({});
    EXPECT_EQ(level.count() + threshold.count() + languages.count() + copy.count(), 0);

    settings.setRecognitionLevel(RecognitionLevel::fast);
    settings.setConfidenceThreshold(3);
    settings.setConfidenceThreshold(1.0);
    settings.setLanguages({"vi-VN"});
    settings.setAutoCopyToClipboard(false);
    ASSERT_EQ(level.count(), 1);
    EXPECT_EQ(level.first().first().value<RecognitionLevel>(), RecognitionLevel::fast);
    ASSERT_EQ(threshold.count(), 1);
    EXPECT_EQ(threshold.first().first().toDouble(), 1.0);
    ASSERT_EQ(languages.count(), 1);
    EXPECT_EQ(languages.first().first().toStringList(), QStringList({"vi-VN"}));
    ASSERT_EQ(copy.count(), 1);
    EXPECT_FALSE(copy.first().first().toBool());
}
