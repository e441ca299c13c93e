#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace framelark {

class LanguagePickerView;
class OCRSettings;
class SegmentedControl;
class SteppedSlider;

// The "OCR" page: the recognition languages in priority order, the
// recognition level, what follows a recognition, language correction and,
// folded away, the confidence threshold.
class OCRSettingsView : public QWidget
{
    Q_OBJECT
public:
    // The languages the recogniser offers, asked each time the page shows.
    using LanguageSource = std::function<QStringList()>;

    OCRSettingsView(OCRSettings &settings, LanguageSource supportedLanguages, QWidget *parent = nullptr);

    // "80%": the threshold times 100, cut toward zero.
    static QString thresholdText(double threshold);
    // What the chosen recognition level is good for.
    static QString levelDescription(bool fast);

    LanguagePickerView *languagePicker() const { return m_languages; }
    SegmentedControl *levelPicker() const { return m_level; }
    QLabel *levelDescriptionLabel() const { return m_levelDescription; }
    QCheckBox *showResultSwitch() const { return m_showResult; }
    QCheckBox *autoCopySwitch() const { return m_autoCopy; }
    QCheckBox *notificationSwitch() const { return m_notification; }
    QCheckBox *languageCorrectionSwitch() const { return m_languageCorrection; }
    QToolButton *advancedButton() const { return m_advanced; }
    QWidget *advancedOptions() const { return m_advancedOptions; }
    QLabel *thresholdLabel() const { return m_threshold; }
    SteppedSlider *thresholdSlider() const { return m_thresholdSlider; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    OCRSettings &m_settings;
    LanguageSource m_supportedLanguages;
    LanguagePickerView *m_languages;
    SegmentedControl *m_level;
    QLabel *m_levelDescription;
    QCheckBox *m_showResult;
    QCheckBox *m_autoCopy;
    QCheckBox *m_notification;
    QWidget *m_autoCopyRow = nullptr;
    QWidget *m_notificationRow = nullptr;
    QCheckBox *m_languageCorrection;
    QToolButton *m_advanced;
    QWidget *m_advancedOptions;
    QLabel *m_threshold;
    SteppedSlider *m_thresholdSlider;
};

} // namespace framelark
