#include "history/HistorySettingsView.h"

#include "core/Color.h"
#include "history/ByteCountText.h"
#include "history/HistoryCleanupService.h"
#include "history/HistoryStorageService.h"
#include "history/UnreadableHistoryText.h"
#include "settings/ExportSettings.h"
#include "settings/PageStyle.h"
#include "settings/SettingsForm.h"
#include "settings/Stepper.h"
#include "settings/SwitchBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace framelark {

namespace {
constexpr qint64 minimumDays = 7;
constexpr qint64 maximumDays = 90;
constexpr qint64 stepDays = 7;
} // namespace

HistorySettingsView::HistorySettingsView(ExportSettings &settings, HistoryStorageService &store, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_enabled(new QCheckBox(tr("Enable Screenshot History")))
    , m_retention(PageStyle::label({}))
    , m_stepper(new Stepper(minimumDays, maximumDays, stepDays))
    , m_store(store)
    , m_diskUsage(PageStyle::label({}, PageStyle::TextStyle::body, PageStyle::Tone::secondary))
    , m_readOnlyNote(PageStyle::label({}, PageStyle::TextStyle::caption, PageStyle::Tone::secondary))
    , m_clear(new QPushButton(tr("Clear All History...")))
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
    auto *retentionNote = PageStyle::label(
        tr("Older screenshots are deleted at each start. A shorter period deletes them at once, after asking. "
           "Favorites are kept."),
        PageStyle::TextStyle::caption, PageStyle::Tone::secondary);
    retentionNote->setWordWrap(true);
    history->addRow(retentionNote);

    FormSection *storage = form->addSection(tr("Storage"));
    m_diskUsage->setWordWrap(false);
    storage->addRow(tr("Disk Usage"), m_diskUsage);
    m_readOnlyNote->setWordWrap(true);
    m_readOnlyRow = storage->addRow(m_readOnlyNote);
    auto *clearRow = new QHBoxLayout;
    QPalette destructive = m_clear->palette();
    // Red only while it can be pressed: disabled, it reads as the others do.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        destructive.setColor(group, QPalette::ButtonText, Color::systemRed().toQColor());
    m_clear->setPalette(destructive);
    clearRow->addWidget(m_clear);
    clearRow->addStretch();
    storage->addRow(clearRow);
    form->finish();

    bindSwitch(m_enabled, &settings, &ExportSettings::historyEnabled, &ExportSettings::setHistoryEnabled,
        &ExportSettings::historyEnabledChanged);
    m_stepper->setValueBeyondMaximum(ExportSettings::keepHistoryForever);
    connect(m_stepper, &Stepper::valueEdited, this, &HistorySettingsView::changeRetention);
    connect(&settings, &ExportSettings::historyRetentionDaysChanged, this, &HistorySettingsView::showRetention);
    connect(m_clear, &QPushButton::clicked, this, &HistorySettingsView::confirmClearAll);
    // The page follows the store while it is shown, captures included.
    connect(&store, &HistoryStorageService::itemsChanged, this, &HistorySettingsView::showDiskUsage);
    showRetention();
    showDiskUsage();
    showAccess();
}

QString HistorySettingsView::diskUsageText() const
{
    // Nothing was read, so nothing can be counted: the captures may all be
    // there still.
    if (m_store.unreadableIndexReason())
        return unreadableHistoryTitle();
    qint64 bytes = 0;
    for (const HistoryItem &item : m_store.items())
        bytes += item.fileSize;
    return tr("%1 (%2 items)").arg(byteCountText(bytes)).arg(m_store.items().size());
}

void HistorySettingsView::showDiskUsage()
{
    m_diskUsage->setText(diskUsageText());
}

void HistorySettingsView::showAccess()
{
    // A store this process may not change (unreadable, or another instance's)
    // cannot be cleared from here; the page says why instead of offering it.
    const std::optional<QString> unreadable = m_store.unreadableIndexReason();
    const std::optional<QString> reason
        = unreadable ? unreadableHistoryNote(*unreadable, m_store.indexFilePath()) : m_store.readOnlyReason();
    m_readOnlyNote->setText(reason.value_or(QString()));
    m_readOnlyRow->setVisible(reason.has_value());
    m_clear->setEnabled(!m_store.isReadOnly());
}

void HistorySettingsView::confirmClearAll()
{
    if (m_confirmation || m_store.isReadOnly())
        return;
    m_confirmation = new QMessageBox(QMessageBox::Warning, tr("Clear All History?"),
        tr("This will permanently delete all screenshot history. This action cannot be undone."),
        QMessageBox::NoButton, this);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->addButton(QMessageBox::Cancel)->setText(tr("Cancel"));
    QPushButton *clear = m_confirmation->addButton(tr("Clear All"), QMessageBox::DestructiveRole);
    m_confirmation->setDefaultButton(QMessageBox::Cancel);
    connect(clear, &QPushButton::clicked, this, [this] {
        // The list empties at once; the index that holds it is written on the
        // store's worker, and until it is, every picture stays on disk.
        m_store.clearAll().then(this, [this](bool cleared) {
            if (!cleared)
                tellNotSaved(tr("History Not Cleared"), tr("Its screenshots stay on disk, and come back"));
        });
        showDiskUsage();
    });
    m_confirmation->open();
}

void HistorySettingsView::tellNotSaved(const QString &title, const QString &consequence)
{
    if (m_failure)
        return;
    m_failure = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    m_failure->setInformativeText(
        tr("%1: the capture history in %2 cannot be saved. %3 at the next start unless it can be saved before then.")
            .arg(m_store.lastSaveError(), m_store.historyDirectoryPath(), consequence));
    PageStyle::makeRoomForTitle(m_failure);
    m_failure->setAttribute(Qt::WA_DeleteOnClose);
    m_failure->open();
}

namespace {

// Whether `days` keeps captures for less time than `than`; for ever is the
// longest.
bool isShorter(qint64 days, qint64 than)
{
    if (days == ExportSettings::keepHistoryForever)
        return false;
    return than == ExportSettings::keepHistoryForever || days < than;
}

} // namespace

void HistorySettingsView::changeRetention(qint64 days)
{
    // The stepper's auto-repeat may go on while the question is up; the
    // answer decides.
    if (m_retentionConfirmation)
        return;
    const QList<QUuid> expiring = isShorter(days, m_settings.historyRetentionDays())
        ? HistoryCleanupService::expiredItems(m_store, days)
        : QList<QUuid>();
    // A store another instance owns deletes nothing here; that instance
    // applies the period at its next start.
    if (expiring.isEmpty() || m_store.isReadOnly()) {
        m_settings.setHistoryRetentionDays(days);
        return;
    }
    confirmRetention(days, expiring);
}

void HistorySettingsView::confirmRetention(qint64 days, const QList<QUuid> &expiring)
{
    const qsizetype count = expiring.size();
    const QString question = count == 1 ? tr("Delete 1 Screenshot?") : tr("Delete %1 Screenshots?").arg(count);
    m_retentionConfirmation = new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::NoButton, this);
    m_retentionConfirmation->setInformativeText(count == 1
            ? tr("Keeping screenshots for %1 days deletes 1 screenshot taken before then. Favorites are kept. "
                 "This action cannot be undone.")
                  .arg(days)
            : tr("Keeping screenshots for %1 days deletes %2 screenshots taken before then. Favorites are kept. "
                 "This action cannot be undone.")
                  .arg(days)
                  .arg(count));
    PageStyle::makeRoomForTitle(m_retentionConfirmation);
    m_retentionConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = m_retentionConfirmation->addButton(QMessageBox::Cancel);
    cancel->setText(tr("Cancel"));
    QPushButton *remove = m_retentionConfirmation->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    m_retentionConfirmation->setDefaultButton(cancel);
    m_retentionConfirmation->setEscapeButton(cancel);
    // The ids counted, not whatever has expired when the answer comes.
    connect(remove, &QPushButton::clicked, this, [this, days, expiring] {
        m_settings.setHistoryRetentionDays(days);
        HistoryCleanupService::deleteExpired(
            m_store, expiring, [self = QPointer<HistorySettingsView>(this)](bool saved) {
                if (!saved && self)
                    self->tellNotSaved(tr("Screenshots Not Deleted"), tr("They stay on disk, and come back"));
            });
    });
    // Held down, the button would step on under the question. Disabled, it
    // loses the keyboard: a button stepped by keys has it back afterwards.
    QWidget *focused = QApplication::focusWidget();
    const QPointer<QWidget> stepped = m_stepper->isAncestorOf(focused) ? focused : nullptr;
    m_stepper->setEnabled(false);
    connect(m_retentionConfirmation, &QDialog::finished, this, [this, stepped] {
        m_stepper->setEnabled(true);
        if (stepped)
            stepped->setFocus(Qt::TabFocusReason);
        // Cancelled, the stepper goes back to the period kept.
        showRetention();
    });
    m_retentionConfirmation->open();
}

QString HistorySettingsView::retentionText(qint64 days)
{
    if (days == ExportSettings::keepHistoryForever)
        return tr("Keep forever");
    return tr("Keep for %1 days").arg(days);
}

void HistorySettingsView::showRetention()
{
    m_stepper->setValue(m_settings.historyRetentionDays());
    m_retention->setText(retentionText(m_settings.historyRetentionDays()));
}

} // namespace framelark
