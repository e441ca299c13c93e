#include "ocr/OCRSettings.h"

#include "ocr/OCRLogging.h"
#include "platform/StoredSetting.h"

#include <cmath>

namespace framelark {

namespace {

// The default of earlier versions, which dropped lines read right.
constexpr double formerDefaultThreshold = 0.8;
constexpr qint64 recogniserScale = 2;

// The settings, each read, written and held within its range as declared
// here; what a damaged stored value reads as is its initial value.
namespace setting {
using S = OCRSettings;
const StoredSetting recognitionLevel {"ocrRecognitionLevel", RecognitionLevel(RecognitionLevel::accurate)};
// Measured on rendered UI text of 9 to 16 px: at 0.5 the recogniser's lines
// read right are kept but for a few in a thousand (at 0.8, one in thirty,
// mostly small print of links and paths), and seven in eight of what it
// makes of icons and specks are dropped.
const StoredSetting confidenceThreshold {
    "ocrConfidenceThreshold", 0.5, Within {S::minimumConfidenceThreshold, S::maximumConfidenceThreshold}};
const StoredSetting languages {"ocrLanguages", QStringList {QStringLiteral("en-US")}};
const StoredSetting usesLanguageCorrection {"ocrUsesLanguageCorrection", true};
const StoredSetting autoCopyToClipboard {"ocrAutoCopyToClipboard", true};
const StoredSetting showNotification {"ocrShowNotification", true};
const StoredSetting showResultAlert {"ocrShowResultAlert", true};
// The scale the threshold was written on: recogniserScale once written on
// the recogniser's own.
const StoredSetting confidenceScale {"ocrConfidenceScale", qint64(0)};
} // namespace setting

} // namespace

OCRSettings::OCRSettings(std::unique_ptr<QSettings> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{ }

OCRSettings::~OCRSettings() = default;

OCRSettings &OCRSettings::shared()
{
    // Never destroyed: readers may outlive static destruction order.
    static OCRSettings *instance = new OCRSettings(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Framelark"), QStringLiteral("Framelark")));
    return *instance;
}

template<typename T, typename Rule> T OCRSettings::value(const StoredSetting<T, Rule> &setting) const
{
    return setting.valueIn(*m_store, lcOCR());
}

template<typename T, typename Rule, typename Signal>
void OCRSettings::assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value, const T &before)
{
    setting.writeTo(*m_store, value);
    const T after = this->value(setting);
    if (after != before)
        emit(this->*changed)(after);
}

template<typename T, typename Rule, typename Signal>
void OCRSettings::assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value)
{
    assign(setting, changed, value, this->value(setting));
}

RecognitionLevel OCRSettings::recognitionLevel() const
{
    return value(setting::recognitionLevel);
}

double OCRSettings::confidenceThreshold() const
{
    const double threshold = value(setting::confidenceThreshold);
    // Kept from before the scale was measured, the former default is what
    // the user had not changed more often than a choice: it reads as today's.
    const bool onOurScale = setting::confidenceScale.valueIn(*m_store, lcOCR()) == recogniserScale;
    if (threshold == formerDefaultThreshold && !onOurScale)
        return setting::confidenceThreshold.initial;
    return threshold;
}

QStringList OCRSettings::languages() const
{
    return value(setting::languages);
}

bool OCRSettings::usesLanguageCorrection() const
{
    return value(setting::usesLanguageCorrection);
}

bool OCRSettings::autoCopyToClipboard() const
{
    return value(setting::autoCopyToClipboard);
}

bool OCRSettings::showNotification() const
{
    return value(setting::showNotification);
}

bool OCRSettings::showResultAlert() const
{
    return value(setting::showResultAlert);
}

void OCRSettings::setRecognitionLevel(RecognitionLevel value)
{
    assign(setting::recognitionLevel, &OCRSettings::recognitionLevelChanged, value);
}

void OCRSettings::setConfidenceThreshold(double value)
{
    if (std::isnan(value)) {
        qCWarning(lcOCR) << "Ignoring a confidence threshold that is not a number";
        return;
    }
    const double before = confidenceThreshold();
    setting::confidenceScale.writeTo(*m_store, recogniserScale);
    assign(setting::confidenceThreshold, &OCRSettings::confidenceThresholdChanged, value, before);
}

void OCRSettings::setLanguages(const QStringList &value)
{
    assign(setting::languages, &OCRSettings::languagesChanged, value);
}

void OCRSettings::setUsesLanguageCorrection(bool value)
{
    assign(setting::usesLanguageCorrection, &OCRSettings::usesLanguageCorrectionChanged, value);
}

void OCRSettings::setAutoCopyToClipboard(bool value)
{
    assign(setting::autoCopyToClipboard, &OCRSettings::autoCopyToClipboardChanged, value);
}

void OCRSettings::setShowNotification(bool value)
{
    assign(setting::showNotification, &OCRSettings::showNotificationChanged, value);
}

void OCRSettings::setShowResultAlert(bool value)
{
    assign(setting::showResultAlert, &OCRSettings::showResultAlertChanged, value);
}

} // namespace framelark
