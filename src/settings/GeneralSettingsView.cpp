/*
 * Builds the General settings page as a SettingsForm with three sections: Capture, holding the
 * notification switch; Updates, holding the two update switches; and Shortcuts, listing each
 * capture shortcut with its keys. Each switch is tied to its setting through a getter, a setter
 * and a change signal. The shortcut key labels are rewritten whenever the held shortcuts report a
 * change in availability.
 */
#include "settings/GeneralSettingsView.h"

#include "platform/Updater.h"
#include "settings/CaptureShortcuts.h"
#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SettingsForm.h"
#include "settings/SwitchBinding.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace framelark {

// Walks CaptureShortcuts::all() in its order and pairs each title with its keys text; when held
// reports a shortcut unavailable, the unavailable text is added in parentheses after its keys.
QList<std::pair<QString, QString>> GeneralSettingsView::shortcutRows(const CaptureShortcuts &held)
{
    QList<std::pair<QString, QString>> rows;
    for (const auto &shortcut : CaptureShortcuts::all()) {
        const QString keys = CaptureShortcuts::keysText(shortcut.id);
        rows.append({shortcut.title,
            held.isAvailable(shortcut.id) ? keys : tr("%1 (%2)").arg(keys, CaptureShortcuts::unavailableText())});
    }
    return rows;
}

GeneralSettingsView::GeneralSettingsView(
    ExportSettings &settings, Updater &updater, const CaptureShortcuts &held, QWidget *parent)
    : QWidget(parent)
    , m_showNotifications(new QCheckBox(tr("Show notification on save")))
    , m_automaticChecks(new QCheckBox(tr("Automatically check for updates")))
    , m_automaticDownloads(new QCheckBox(tr("Automatically download and install updates")))
{
    auto *form = new SettingsForm;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    // Saving is what posts the notification this switch names; there is no
    // capture sound, so no switch offers one.
    form->addSection(tr("Capture"))->addRow(m_showNotifications);

    FormSection *updates = form->addSection(tr("Updates"));
    updates->addRow(m_automaticChecks);
    updates->addRow(m_automaticDownloads);

    FormSection *shortcuts = form->addSection(tr("Shortcuts"));
    QList<QLabel *> keysLabels;
    // Each keys label is appended in shortcut order, so the label at index i matches row i of
    // shortcutRows().
    for (const auto &[label, keys] : shortcutRows(held)) {
        auto *row = new QHBoxLayout;
        row->addWidget(PageStyle::label(label));
        row->addStretch();
        auto *keysLabel = PageStyle::label(keys, PageStyle::TextStyle::body, PageStyle::Tone::secondary);
        keysLabel->setWordWrap(false);
        row->addWidget(keysLabel);
        shortcuts->addRow(row);
        keysLabels.append(keysLabel);
    }
    form->finish();
    // Updating by index relies on all() giving the same shortcuts in the same order as when the
    // labels were made; only the keys text changes. With this view as context, the connection ends
    // when the view goes.
    connect(&held, &CaptureShortcuts::availabilityChanged, this, [&held, keysLabels] {
        const auto rows = shortcutRows(held);
        for (qsizetype i = 0; i < keysLabels.size(); ++i)
            keysLabels[i]->setText(rows[i].second);
    });

    // Each bindSwitch call pairs a check box with its owner's getter, setter and change signal.
    bindSwitch(m_showNotifications, &settings, &ExportSettings::showNotificationOnSave,
        &ExportSettings::setShowNotificationOnSave, &ExportSettings::showNotificationOnSaveChanged);
    bindSwitch(m_automaticChecks, &updater, &Updater::automaticallyChecksForUpdates,
        &Updater::setAutomaticallyChecksForUpdates, &Updater::automaticallyChecksForUpdatesChanged);
    bindSwitch(m_automaticDownloads, &updater, &Updater::automaticallyDownloadsUpdates,
        &Updater::setAutomaticallyDownloadsUpdates, &Updater::automaticallyDownloadsUpdatesChanged);
}

} // namespace framelark
