#pragma once

#include "ocr/RecognitionLevel.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace framelark {

// The user's text recognition settings. Nothing is cached: every read takes
// the value from the store at that moment, every write stores it at once
// under its key, and a signal fires when the stored value really changed.
// Lives on the main thread.
class OCRSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(framelark::RecognitionLevel recognitionLevel READ recognitionLevel WRITE setRecognitionLevel NOTIFY
            recognitionLevelChanged)
    Q_PROPERTY(double confidenceThreshold READ confidenceThreshold WRITE setConfidenceThreshold NOTIFY
            confidenceThresholdChanged)
    Q_PROPERTY(QStringList languages READ languages WRITE setLanguages NOTIFY languagesChanged)
    Q_PROPERTY(bool usesLanguageCorrection READ usesLanguageCorrection WRITE setUsesLanguageCorrection NOTIFY
            usesLanguageCorrectionChanged)
    Q_PROPERTY(bool autoCopyToClipboard READ autoCopyToClipboard WRITE setAutoCopyToClipboard NOTIFY
            autoCopyToClipboardChanged)
    Q_PROPERTY(bool showNotification READ showNotification WRITE setShowNotification NOTIFY showNotificationChanged)
    Q_PROPERTY(bool showResultAlert READ showResultAlert WRITE setShowResultAlert NOTIFY showResultAlertChanged)

public:
    // A line under the threshold is dropped. Below half, guesses get
    // through; above 1 nothing would, so both ends are held on reading and
    // on writing.
    static constexpr double minimumConfidenceThreshold = 0.5;
    static constexpr double maximumConfidenceThreshold = 1.0;

    explicit OCRSettings(std::unique_ptr<QSettings> store, QObject *parent = nullptr);
    ~OCRSettings() override;

    // The process-wide settings in the user's Framelark configuration file.
    static OCRSettings &shared();

    // "accurate" unless the store holds exactly "fast".
    RecognitionLevel recognitionLevel() const;
    // The least confidence of a line kept, on the recogniser's scale: 0.5 by
    // default, always within 0.5 to 1.0. A 0.8 stored before the threshold
    // was written with its scale reads as the default.
    double confidenceThreshold() const;
    // Language tags in priority order; ["en-US"] when nothing usable is
    // stored (nothing, not a JSON array of texts, an empty array).
    QStringList languages() const;
    bool usesLanguageCorrection() const;
    bool autoCopyToClipboard() const;
    bool showNotification() const;
    bool showResultAlert() const;

    void setRecognitionLevel(RecognitionLevel value);
    void setConfidenceThreshold(double value);
    // Stored as a compact JSON array of texts; an empty list reads back as
    // ["en-US"].
    void setLanguages(const QStringList &value);
    void setUsesLanguageCorrection(bool value);
    void setAutoCopyToClipboard(bool value);
    void setShowNotification(bool value);
    void setShowResultAlert(bool value);

signals:
    void recognitionLevelChanged(framelark::RecognitionLevel value);
    void confidenceThresholdChanged(double value);
    void languagesChanged(const QStringList &value);
    void usesLanguageCorrectionChanged(bool value);
    void autoCopyToClipboardChanged(bool value);
    void showNotificationChanged(bool value);
    void showResultAlertChanged(bool value);

private:
    // A setting's value as its declaration (in the .cpp) reads it.
    template<typename T, typename Rule> T value(const StoredSetting<T, Rule> &setting) const;
    // Stores a value as its setting takes it and emits `changed` when what
    // reads back differs from `before` (by default, what read before).
    template<typename T, typename Rule, typename Signal>
    void assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value, const T &before);
    template<typename T, typename Rule, typename Signal>
    void assign(const StoredSetting<T, Rule> &setting, Signal changed, const T &value);

    std::unique_ptr<QSettings> m_store;
};

} // namespace framelark
