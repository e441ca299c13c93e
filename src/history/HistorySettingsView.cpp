#include "history/HistorySettingsView.h"

#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SettingsForm.h"
#include "settings/Stepper.h"
#include "settings/SwitchBinding.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace framelark {

namespace {
constexpr qint64 minimumDays = 7;
constexpr qint64 maximumDays = 90;
constexpr qint64 stepDays = 7;
} // namespace

HistorySettingsView::HistorySettingsView(ExportSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_enabled(new QCheckBox(tr("Enable Screenshot History")))
    , m_retention(PageStyle::label({}))
    , m_stepper(new Stepper(minimumDays, maximumDays, stepDays))
{
    auto *form = new SettingsForm;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    FormSection *history = form->addSection(tr("Screenshot History"));
    history->addRow(m_enabled);
    auto *retentionRow = new QHBoxLayout;
    m_retention->setWordWrap(false);
    retentionRow->addWidget(m_retention);
    retentionRow->addStretch();
    retentionRow->addWidget(m_stepper);
    history->addRow(retentionRow);
    form->finish();

    bindSwitch(m_enabled, &settings, &ExportSettings::historyEnabled, &ExportSettings::setHistoryEnabled,
        &ExportSettings::historyEnabledChanged);
    connect(m_stepper, &Stepper::valueEdited, &settings, &ExportSettings::setHistoryRetentionDays);
    connect(&settings, &ExportSettings::historyRetentionDaysChanged, this, &HistorySettingsView::showRetention);
    showRetention();
}

QString HistorySettingsView::retentionText(qint64 days)
{
    return tr("Keep for %1 days").arg(days);
}

void HistorySettingsView::showRetention()
{
    m_stepper->setValue(m_settings.historyRetentionDays());
    m_retention->setText(retentionText(m_settings.historyRetentionDays()));
}

} // namespace framelark
