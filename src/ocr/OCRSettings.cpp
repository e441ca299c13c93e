#include "ocr/OCRSettings.h"

#include "ocr/OCRLogging.h"
#include "platform/StoredSetting.h"

#include <cmath>

namespace framelark {

namespace {

// The default of earlier versions, which dropped lines read right.
constexpr double formerDefaultThreshold = 0.8;
constexpr qint64 recogniserScale = 2;

// The settings with rules of their own, each read, written and held within
// its range as declared here; a damaged stored value reads as the initial.
namespace setting {
using S = OCRSettings;
// Measured on rendered UI text of 9 to 16 px: at 0.5 the recogniser's lines
// read right are kept but for a few in a thousand (at 0.8, one in thirty,
// mostly small print of links and paths), and seven in eight of what it
// makes of icons and specks are dropped.
const StoredSetting confidenceThreshold {
    "ocrConfidenceThreshold", 0.5, Within {S::minimumConfidenceThreshold, S::maximumConfidenceThreshold}};
// The scale the threshold was written on: recogniserScale once written on
// the recogniser's own.
const StoredSetting confidenceScale {"ocrConfidenceScale", qint64(0)};
} // namespace setting

} // namespace

const StoredSetting<RecognitionLevel> OCRSettings::recognitionLevelStored {
    "ocrRecognitionLevel", RecognitionLevel::accurate};
const StoredSetting<QStringList> OCRSettings::languagesStored {"ocrLanguages", {QStringLiteral("en-US")}};
const StoredSetting<bool> OCRSettings::usesLanguageCorrectionStored {"ocrUsesLanguageCorrection", true};
const StoredSetting<bool> OCRSettings::autoCopyToClipboardStored {"ocrAutoCopyToClipboard", true};
const StoredSetting<bool> OCRSettings::showNotificationStored {"ocrShowNotification", true};
const StoredSetting<bool> OCRSettings::showResultAlertStored {"ocrShowResultAlert", true};

OCRSettings::OCRSettings(SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

OCRSettings::~OCRSettings() = default;

double OCRSettings::confidenceThreshold() const
{
    const double threshold = value(setting::confidenceThreshold);
    // Kept from before the scale was measured, the former default is what
    // the user had not changed more often than a choice: it reads as today's.
    const bool onOurScale = setting::confidenceScale.valueIn(m_settings, lcOCR()) == recogniserScale;
    if (threshold == formerDefaultThreshold && !onOurScale)
        return setting::confidenceThreshold.initial;
    return threshold;
}

void OCRSettings::setConfidenceThreshold(double value)
{
    if (std::isnan(value)) {
        qCWarning(lcOCR) << "Ignoring a confidence threshold that is not a number";
        return;
    }
    const double before = confidenceThreshold();
    setting::confidenceScale.storeIn(m_settings, recogniserScale);
    assign(setting::confidenceThreshold, &OCRSettings::confidenceThresholdChanged, value, before);
}

} // namespace framelark
