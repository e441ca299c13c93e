/*
 * Builds the OCR preferences page over an OCRSettings object and keeps the two in step both ways.
 * Controls write straight to the settings through signal connections and bindSwitch. The settings'
 * change signals call refresh, which reads every shown value back and hides the rows the result
 * window makes moot. The level control and its two handlers share one order, that of
 * allCases<RecognitionLevel>, to map segment indexes to levels. The list of offered languages is
 * fetched anew on every show rather than at construction.
 */
#include "settings/OCRSettingsView.h"

#include "core/CaseList.h"
#include "ocr/OCRSettings.h"
#include "settings/LanguagePickerView.h"
#include "settings/PageStyle.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsForm.h"
#include "settings/SteppedSlider.h"
#include "settings/SwitchBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace framelark {

namespace {

QString levelLabel(RecognitionLevel level)
{
    // Every enum value returns here; the empty string only covers a value outside the enum.
    switch (level) {
    case RecognitionLevel::accurate:
        return QStringLiteral("High accuracy");
    case RecognitionLevel::fast:
        return QStringLiteral("Fast processing");
    }
    return {};
}

QLabel *caption(const QString &text)
{
    return PageStyle::label(text, PageStyle::TextStyle::caption, PageStyle::Tone::secondary);
}

} // namespace

QString OCRSettingsView::thresholdText(double threshold)
{
    // The fraction becomes a percentage cut toward zero, so 0.5 gives "50%".
    return QStringLiteral("%1%").arg(PageStyle::wholeNumber(threshold * 100));
}

QString OCRSettingsView::levelDescription(bool fast)
{
    // refresh passes whether the current level is fast.
    return fast ? QStringLiteral("Quick recognition for large, clear text. May miss small details.")
                : QStringLiteral("Best for screenshots with small text. Slower but more reliable.");
}

OCRSettingsView::OCRSettingsView(OCRSettings &settings, LanguageSource supportedLanguages, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_supportedLanguages(std::move(supportedLanguages))
    , m_languages(new LanguagePickerView)
    , m_level(new SegmentedControl([] {
        // Labels follow allCases order, so segment i stands for allCases<RecognitionLevel>()[i] in
        // the activated handler and in refresh.
        QStringList labels;
        for (RecognitionLevel level : allCases<RecognitionLevel>())
            labels << levelLabel(level);
        return labels;
    }()))
    , m_levelDescription(caption({}))
    , m_showResult(new QCheckBox(tr("Show result window")))
    , m_autoCopy(new QCheckBox(tr("Auto-copy text to clipboard")))
    , m_notification(new QCheckBox(tr("Show notification after recognition")))
    , m_languageCorrection(new QCheckBox(tr("Use language correction")))
    , m_advanced(new QToolButton)
    , m_advancedOptions(new QWidget)
    , m_threshold(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
    , m_thresholdSlider(new SteppedSlider(
          OCRSettings::minimumConfidenceThreshold, OCRSettings::maximumConfidenceThreshold, 0.05))
{
    auto *form = new SettingsForm;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    FormSection *recognition = form->addSection(tr("Recognition"));
    auto *languages = new QVBoxLayout;
    languages->setSpacing(8);
    languages->addWidget(PageStyle::label(tr("Recognition Languages"), PageStyle::TextStyle::headline));
    languages->addWidget(
        caption(tr("Select languages to improve accuracy. Order matters - primary language first.")));
    languages->addWidget(m_languages);
    recognition->addRow(languages);
    m_level->setAccessibleName(tr("Recognition Level"));
    recognition->addRow(tr("Recognition Level"), m_level);
    recognition->addRow(m_levelDescription);

    FormSection *behavior = form->addSection(tr("Behavior"));
    behavior->addRow(m_showResult);
    behavior->addRow(caption(tr("Display captured text in a window for review and copy.")));
    // The returned row widgets are kept so refresh can hide these two rows.
    m_autoCopyRow = behavior->addRow(m_autoCopy);
    m_notificationRow = behavior->addRow(m_notification);
    behavior->addRow(m_languageCorrection);
    behavior->addRow(
        caption(tr("Language correction improves accuracy for common words but may slow processing.")));

    // An untitled section holding only the disclosure button and the folded options.
    FormSection *advanced = form->addSection({});
    auto *disclosure = new QVBoxLayout;
    disclosure->setSpacing(0);
    m_advanced->setText(tr("Advanced Options"));
    m_advanced->setAutoRaise(true);
    m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_advanced->setArrowType(Qt::RightArrow);
    disclosure->addWidget(m_advanced);
    auto *options = new QVBoxLayout(m_advancedOptions);
    options->setContentsMargins(0, 8, 0, 0);
    options->setSpacing(12);
    auto *thresholdRow = new QHBoxLayout;
    auto *thresholdName = PageStyle::label(tr("Confidence Threshold"));
    thresholdName->setWordWrap(false);
    thresholdRow->addWidget(thresholdName);
    thresholdRow->addStretch();
    m_threshold->setWordWrap(false);
    QFont digits = m_threshold->font();
    // Monospace digits keep the label's width steady as the value changes.
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_threshold->setFont(digits);
    thresholdRow->addWidget(m_threshold);
    options->addLayout(thresholdRow);
    m_thresholdSlider->setAccessibleName(tr("Confidence Threshold"));
    options->addWidget(m_thresholdSlider);
    options->addWidget(caption(tr("Higher threshold filters low-confidence results. Default: 50%")));
    // Starts folded; the button's click handler unfolds it.
    m_advancedOptions->hide();
    disclosure->addWidget(m_advancedOptions);
    advanced->addRow(disclosure);
    form->finish();

    // A disclosure, not a switch: it shows no pressed state.
    connect(m_advanced, &QToolButton::clicked, this, [this] {
        // Options that are hidden before the click get expanded by it: the arrow turns down and
        // the options show. The next click reverses both.
        const bool expanded = m_advancedOptions->isHidden();
        m_advanced->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_advancedOptions->setVisible(expanded);
    });
    connect(m_languages, &LanguagePickerView::selectedLanguagesEdited, &settings, &OCRSettings::setLanguages);
    connect(m_level, &SegmentedControl::activated, &settings,
        [&settings](int index) { settings.setRecognitionLevel(allCases<RecognitionLevel>()[std::size_t(index)]); });
    bindSwitch(m_showResult, &settings, &OCRSettings::showResultAlert, &OCRSettings::setShowResultAlert,
        &OCRSettings::showResultAlertChanged);
    bindSwitch(m_autoCopy, &settings, &OCRSettings::autoCopyToClipboard, &OCRSettings::setAutoCopyToClipboard,
        &OCRSettings::autoCopyToClipboardChanged);
    bindSwitch(m_notification, &settings, &OCRSettings::showNotification, &OCRSettings::setShowNotification,
        &OCRSettings::showNotificationChanged);
    bindSwitch(m_languageCorrection, &settings, &OCRSettings::usesLanguageCorrection,
        &OCRSettings::setUsesLanguageCorrection, &OCRSettings::usesLanguageCorrectionChanged);
    // Only the slider's edits write the threshold; refresh moves the slider with showValue.
    connect(m_thresholdSlider, &SteppedSlider::valueEdited, &settings, &OCRSettings::setConfidenceThreshold);

    connect(&settings, &OCRSettings::languagesChanged, this, &OCRSettingsView::refresh);
    connect(&settings, &OCRSettings::recognitionLevelChanged, this, &OCRSettingsView::refresh);
    connect(&settings, &OCRSettings::showResultAlertChanged, this, &OCRSettingsView::refresh);
    connect(&settings, &OCRSettings::confidenceThresholdChanged, this, &OCRSettingsView::refresh);
    // Fills every control from the current settings before the page first shows.
    refresh();
}

void OCRSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // No source and an empty answer both fall back to one language, so the picker is never left
    // with nothing to offer.
    QStringList languages = m_supportedLanguages ? m_supportedLanguages() : QStringList();
    if (languages.isEmpty())
        languages = {LanguagePickerView::fallbackLanguage};
    m_languages->setAvailableLanguages(languages);
}

void OCRSettingsView::refresh()
{
    // Called for any of four settings signals, it rewrites every control each time, not just the
    // one that changed.
    m_languages->setSelectedLanguages(m_settings.languages());
    const RecognitionLevel level = m_settings.recognitionLevel();
    const auto &levels = allCases<RecognitionLevel>();
    // Maps the level to its segment index. A level missing from allCases yields the count, for
    // which setCurrentIndex finds no segment and leaves the choice as it was.
    m_level->setCurrentIndex(int(std::find(levels.begin(), levels.end(), level) - levels.begin()));
    m_levelDescription->setText(levelDescription(level == RecognitionLevel::fast));
    // With the result window on, these two have no say; their values stay.
    const bool showResult = m_settings.showResultAlert();
    m_autoCopyRow->setVisible(!showResult);
    m_notificationRow->setVisible(!showResult);
    const double threshold = m_settings.confidenceThreshold();
    m_threshold->setText(thresholdText(threshold));
    m_thresholdSlider->showValue(threshold);
}

} // namespace framelark
