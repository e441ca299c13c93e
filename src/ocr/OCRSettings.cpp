#include "ocr/OCRSettings.h"

#include "core/StoredValues.h"
#include "ocr/OCRLogging.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace framelark {

namespace {

// Present once the threshold was written on the recogniser's own scale.
constexpr auto confidenceScaleKey = "ocrConfidenceScale";
// The default of earlier versions, which dropped lines read right.
constexpr double formerDefaultThreshold = 0.8;
constexpr int recogniserScale = 2;

void reportDamaged(const char *key, const QVariant &value)
{
    qCWarning(lcOCR) << "Ignoring damaged setting" << key << value;
}

// Reading a stored value, by the kind of its setting. None when nothing is
// stored or what is stored cannot be read as the kind: the setting then
// reads as its initial value.
template<typename T> struct Stored;

// "accurate" or "fast"; anything else is no choice.
template<> struct Stored<RecognitionLevel> {
    static std::optional<RecognitionLevel> read(const QVariant &stored)
    {
        return fromRawValue<RecognitionLevel>(stored.toString());
    }
    static QVariant written(RecognitionLevel value) { return rawValue(value); }
};

// A number, reported when damaged.
template<> struct Stored<double> {
    static std::optional<double> read(const QVariant &stored, const char *key)
    {
        const auto value = storedNumber(stored);
        if (!value)
            reportDamaged(key, stored);
        return value;
    }
    static QVariant written(double value) { return value; }
};

// A compact JSON array of texts, written as bytes; a hand-edited file may
// hold the JSON as text. Anything but a non-empty array of texts is none.
template<> struct Stored<QStringList> {
    static std::optional<QStringList> read(const QVariant &stored)
    {
        const QByteArray json
            = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
        const QJsonDocument document = QJsonDocument::fromJson(json);
        if (!document.isArray())
            return std::nullopt;
        QStringList tags;
        for (const QJsonValue &value : document.array()) {
            if (!value.isString())
                return std::nullopt;
            tags.append(value.toString());
        }
        if (tags.isEmpty())
            return std::nullopt;
        return tags;
    }
    static QVariant written(const QStringList &value)
    {
        return QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
    }
};

// The configuration file keeps Booleans as text; what is not one is reported.
template<> struct Stored<bool> {
    static std::optional<bool> read(const QVariant &stored, const char *key)
    {
        const auto value = storedBoolean(stored);
        if (!value)
            reportDamaged(key, stored);
        return value;
    }
    static QVariant written(bool value) { return value; }
};

template<typename T> std::optional<T> readStored(const QVariant &stored, const char *key)
{
    if (!stored.isValid())
        return std::nullopt;
    if constexpr (requires { Stored<T>::read(stored, key); })
        return Stored<T>::read(stored, key);
    else
        return Stored<T>::read(stored);
}

// A value read or assigned is held within the range the user can choose.
struct Within {
    double lowest;
    double highest;
    double operator()(double value) const { return std::clamp(value, lowest, highest); }
};
struct AsGiven {
    template<typename T> T operator()(const T &value) const { return value; }
};

// One setting: the key it is stored under, the signal of its changes, its
// initial value (also what a missing or damaged value reads as) and how a
// value read or assigned is taken. Reading, writing, the ranges and the
// signals all go by these rows; how a stored value reads goes by the
// setting's kind (Stored).
template<typename T, typename Signal, typename Rule = AsGiven> struct Setting {
    const char *key;
    Signal changed;
    T initial;
    Rule taken = {};
};

namespace setting {
using S = OCRSettings;
const Setting recognitionLevel {
    "ocrRecognitionLevel", &S::recognitionLevelChanged, RecognitionLevel(RecognitionLevel::accurate)};
// Measured on rendered UI text of 9 to 16 px: at 0.5 the recogniser's lines
// read right are kept but for a few in a thousand (at 0.8, one in thirty,
// mostly small print of links and paths), and seven in eight of what it
// makes of icons and specks are dropped.
const Setting confidenceThreshold {"ocrConfidenceThreshold", &S::confidenceThresholdChanged, 0.5,
    Within {S::minimumConfidenceThreshold, S::maximumConfidenceThreshold}};
const Setting languages {"ocrLanguages", &S::languagesChanged, QStringList {QStringLiteral("en-US")}};
const Setting usesLanguageCorrection {"ocrUsesLanguageCorrection", &S::usesLanguageCorrectionChanged, true};
const Setting autoCopyToClipboard {"ocrAutoCopyToClipboard", &S::autoCopyToClipboardChanged, true};
const Setting showNotification {"ocrShowNotification", &S::showNotificationChanged, true};
const Setting showResultAlert {"ocrShowResultAlert", &S::showResultAlertChanged, true};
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

template<typename Row> auto OCRSettings::value(const Row &setting) const
{
    using T = std::remove_cvref_t<decltype(setting.initial)>;
    const QVariant stored = m_store->value(QLatin1String(setting.key));
    return setting.taken(readStored<T>(stored, setting.key).value_or(setting.initial));
}

template<typename Row, typename T> void OCRSettings::assign(const Row &setting, const T &value, const T &before)
{
    m_store->setValue(QLatin1String(setting.key), Stored<T>::written(setting.taken(value)));
    const T after = this->value(setting);
    if (after != before)
        emit(this->*setting.changed)(after);
}

template<typename Row, typename T> void OCRSettings::assign(const Row &setting, const T &value)
{
    assign(setting, value, this->value(setting));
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
    const bool onOurScale = m_store->value(QLatin1String(confidenceScaleKey)).toInt() == recogniserScale;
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
    assign(setting::recognitionLevel, value);
}

void OCRSettings::setConfidenceThreshold(double value)
{
    if (std::isnan(value)) {
        qCWarning(lcOCR) << "Ignoring a confidence threshold that is not a number";
        return;
    }
    const double before = confidenceThreshold();
    m_store->setValue(QLatin1String(confidenceScaleKey), recogniserScale);
    assign(setting::confidenceThreshold, value, before);
}

void OCRSettings::setLanguages(const QStringList &value)
{
    assign(setting::languages, value);
}

void OCRSettings::setUsesLanguageCorrection(bool value)
{
    assign(setting::usesLanguageCorrection, value);
}

void OCRSettings::setAutoCopyToClipboard(bool value)
{
    assign(setting::autoCopyToClipboard, value);
}

void OCRSettings::setShowNotification(bool value)
{
    assign(setting::showNotification, value);
}

void OCRSettings::setShowResultAlert(bool value)
{
    assign(setting::showResultAlert, value);
}

} // namespace framelark
