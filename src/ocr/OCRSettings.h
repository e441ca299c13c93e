#pragma once

#include "ocr/OCRLogging.h"
#include "ocr/RecognitionLevel.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QStringList>

// Declares a setting of OCRSettings: its property `name`, read by name(),
// assigned by `setter`, told by name##Changed and stored as name##Stored;
// `Argument` is how the setter and the signal take a value of `Type`.
// clang-format off
#define FRAMELARK_OCR_SETTING(Type, Argument, name, setter)                                  \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                        \
public:                                                                                      \
    Type name() const { return value(name##Stored); }                                        \
    void setter(Argument value) { assign(name##Stored, &OCRSettings::name##Changed, value); } \
    Q_SIGNAL void name##Changed(Argument value);                                             \
private:                                                                                     \
    static const StoredSetting<Type> name##Stored;
// clang-format on

namespace framelark {

// The user's text recognition settings, in the program's settings. Nothing
// is cached: every read takes the value stored at that moment, every write
// hands it to the settings' writer under its key (it reads back at once and
// reaches the file off the main thread: the threshold's slider stores a
// value at every step), and a signal fires when the stored value really
// changed. Lives on the main thread.
class OCRSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double confidenceThreshold READ confidenceThreshold WRITE setConfidenceThreshold NOTIFY
            confidenceThresholdChanged)

public:
    // A line under the threshold is dropped. Below half, guesses get
    // through; above 1 nothing would, so both ends are held on reading and
    // on writing.
    static constexpr double minimumConfidenceThreshold = 0.5;
    static constexpr double maximumConfidenceThreshold = 1.0;

    explicit OCRSettings(SettingsWriter &settings, QObject *parent = nullptr);
    ~OCRSettings() override;

    // The least confidence of a line kept, on the recogniser's scale: 0.5 by
    // default, always within 0.5 to 1.0. A 0.8 stored before the threshold
    // was written with its scale reads as the default.
    double confidenceThreshold() const;
    void setConfidenceThreshold(double value);

signals:
    void confidenceThresholdChanged(double value);

private:
    // A setting's value as its declaration reads it.
    template<typename T, typename Rule> T value(const StoredSetting<T, Rule> &setting) const
    {
        return setting.valueIn(m_settings, lcOCR());
    }
    // Stores a value as its setting takes it and emits `changed` when what
    // reads back differs from `before` (by default, what read before).
    template<typename T, typename Rule, typename Signal>
    void assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value, const T &before)
    {
        setting.storeIn(m_settings, value);
        const T after = this->value(setting);
        if (after != before)
            emit(this->*changed)(after);
    }
    template<typename T, typename Rule, typename Signal>
    void assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value)
    {
        assign(setting, changed, value, this->value(setting));
    }

    SettingsWriter &m_settings;

    // Every other setting, declared once; its key and initial value are
    // given in the .cpp.
    // "accurate" unless the store holds exactly "fast".
    FRAMELARK_OCR_SETTING(
        framelark::RecognitionLevel, framelark::RecognitionLevel, recognitionLevel, setRecognitionLevel)
    // Language tags in priority order; ["en-US"] when nothing usable is
    // stored (nothing, not a JSON array of texts, an empty array). Stored as
    // a compact JSON array of texts; an empty list reads back as ["en-US"].
    FRAMELARK_OCR_SETTING(QStringList, const QStringList &, languages, setLanguages)
    FRAMELARK_OCR_SETTING(bool, bool, usesLanguageCorrection, setUsesLanguageCorrection)
    FRAMELARK_OCR_SETTING(bool, bool, autoCopyToClipboard, setAutoCopyToClipboard)
    FRAMELARK_OCR_SETTING(bool, bool, showNotification, setShowNotification)
    FRAMELARK_OCR_SETTING(bool, bool, showResultAlert, setShowResultAlert)
};

} // namespace framelark
