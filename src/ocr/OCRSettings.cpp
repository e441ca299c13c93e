#include "ocr/OCRSettings.h"

#include "ocr/OCRLogging.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace framelark {

namespace {

namespace key {
constexpr auto recognitionLevel = "ocrRecognitionLevel";
constexpr auto confidenceThreshold = "ocrConfidenceThreshold";
// Present once the threshold was written on the recogniser's own scale.
constexpr auto confidenceScale = "ocrConfidenceScale";
constexpr auto languages = "ocrLanguages";
constexpr auto usesLanguageCorrection = "ocrUsesLanguageCorrection";
constexpr auto autoCopyToClipboard = "ocrAutoCopyToClipboard";
constexpr auto showNotification = "ocrShowNotification";
constexpr auto showResultAlert = "ocrShowResultAlert";
} // namespace key

// Measured on rendered UI text of 9 to 16 px: at 0.5 the recogniser's lines
// read right are kept but for a few in a thousand (at 0.8, one in thirty,
// mostly small print of links and paths), and seven in eight of what it
// makes of icons and specks are dropped.
constexpr double defaultConfidenceThreshold = 0.5;
// The default of earlier versions, which dropped lines read right.
constexpr double formerDefaultThreshold = 0.8;
constexpr int recogniserScale = 2;

QStringList defaultLanguages()
{
    return {QStringLiteral("en-US")};
}

void reportDamaged(const char *key, const QVariant &value)
{
    qCWarning(lcOCR) << "Ignoring damaged setting" << key << value;
}

double clampedThreshold(double value)
{
    return std::clamp(value, OCRSettings::minimumConfidenceThreshold, OCRSettings::maximumConfidenceThreshold);
}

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

RecognitionLevel OCRSettings::recognitionLevel() const
{
    const QVariant stored = m_store->value(QLatin1String(key::recognitionLevel));
    return fromRawValue<RecognitionLevel>(stored.toString()).value_or(RecognitionLevel::accurate);
}

double OCRSettings::confidenceThreshold() const
{
    const QVariant stored = m_store->value(QLatin1String(key::confidenceThreshold));
    if (!stored.isValid())
        return defaultConfidenceThreshold;
    bool ok = false;
    const double value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toDouble(&ok)
                                                                : stored.toDouble(&ok);
    if (!ok || std::isnan(value)) {
        reportDamaged(key::confidenceThreshold, stored);
        return defaultConfidenceThreshold;
    }
    // Kept from before the scale was measured, the former default is what
    // the user had not changed more often than a choice: it reads as today's.
    const bool onOurScale = m_store->value(QLatin1String(key::confidenceScale)).toInt() == recogniserScale;
    if (value == formerDefaultThreshold && !onOurScale)
        return defaultConfidenceThreshold;
    return clampedThreshold(value);
}

QStringList OCRSettings::languages() const
{
    const QVariant stored = m_store->value(QLatin1String(key::languages));
    // Written as bytes; a hand-edited file may hold the JSON as text.
    const QByteArray json
        = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return defaultLanguages();
    QStringList tags;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return defaultLanguages();
        tags.append(value.toString());
    }
    return tags.isEmpty() ? defaultLanguages() : tags;
}

bool OCRSettings::boolean(const char *name) const
{
    const QVariant stored = m_store->value(QLatin1String(name));
    if (!stored.isValid())
        return true;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // The configuration file keeps Booleans as text.
    const QString text = stored.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    reportDamaged(name, stored);
    return true;
}

bool OCRSettings::usesLanguageCorrection() const
{
    return boolean(key::usesLanguageCorrection);
}

bool OCRSettings::autoCopyToClipboard() const
{
    return boolean(key::autoCopyToClipboard);
}

bool OCRSettings::showNotification() const
{
    return boolean(key::showNotification);
}

bool OCRSettings::showResultAlert() const
{
    return boolean(key::showResultAlert);
}

void OCRSettings::setRecognitionLevel(RecognitionLevel value)
{
    const RecognitionLevel before = recognitionLevel();
    m_store->setValue(QLatin1String(key::recognitionLevel), rawValue(value));
    if (value != before)
        emit recognitionLevelChanged(value);
}

void OCRSettings::setConfidenceThreshold(double value)
{
    if (std::isnan(value)) {
        qCWarning(lcOCR) << "Ignoring a confidence threshold that is not a number";
        return;
    }
    const double before = confidenceThreshold();
    const double clamped = clampedThreshold(value);
    m_store->setValue(QLatin1String(key::confidenceThreshold), clamped);
    m_store->setValue(QLatin1String(key::confidenceScale), recogniserScale);
    if (clamped != before)
        emit confidenceThresholdChanged(clamped);
}

void OCRSettings::setLanguages(const QStringList &value)
{
    const QStringList before = languages();
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
    m_store->setValue(QLatin1String(key::languages), json);
    const QStringList after = languages();
    if (after != before)
        emit languagesChanged(after);
}

void OCRSettings::setBoolean(const char *name, bool value, void (OCRSettings::*changed)(bool))
{
    const bool before = boolean(name);
    m_store->setValue(QLatin1String(name), value);
    if (value != before)
        emit(this->*changed)(value);
}

void OCRSettings::setUsesLanguageCorrection(bool value)
{
    setBoolean(key::usesLanguageCorrection, value, &OCRSettings::usesLanguageCorrectionChanged);
}

void OCRSettings::setAutoCopyToClipboard(bool value)
{
    setBoolean(key::autoCopyToClipboard, value, &OCRSettings::autoCopyToClipboardChanged);
}

void OCRSettings::setShowNotification(bool value)
{
    setBoolean(key::showNotification, value, &OCRSettings::showNotificationChanged);
}

void OCRSettings::setShowResultAlert(bool value)
{
    setBoolean(key::showResultAlert, value, &OCRSettings::showResultAlertChanged);
}

} // namespace framelark
