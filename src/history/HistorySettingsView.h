#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace framelark {

class ExportSettings;
class HistoryStorageService;
class Stepper;

// The "History" page of the Preferences window: whether captures are
// recorded, how many days the cleanup at launch keeps them, how much the
// store takes, and clearing it after a confirmation.
//
// The stepper runs from 7 to 90 days by 7, and past 90 to "Keep forever",
// the longest. A longer period is kept at once and deletes nothing; a
// shorter one that lets captures go asks first, saying how many, and deletes
// them once the user agrees.
class HistorySettingsView : public QWidget
{
    Q_OBJECT
public:
    HistorySettingsView(ExportSettings &settings, HistoryStorageService &store, QWidget *parent = nullptr);

    // "Keep for 30 days", with the stored number as it is.
    static QString retentionText(qint64 days);
    // "34 KB (3 items)": the recorded sizes of the whole store and its count.
    QString diskUsageText() const;

    // The "Clear All History..." button's action: asks first; "Clear All"
    // empties the store, "Cancel" changes nothing. A store that cannot be
    // changed offers no clearing (the button is disabled and the page says
    // why), and a clear whose index cannot be written says so.
    void confirmClearAll();

    QLabel *diskUsageLabel() const { return m_diskUsage; }
    QPushButton *clearButton() const { return m_clear; }
    // Why the store cannot be changed, shown only then.
    QLabel *readOnlyNote() const { return m_readOnlyNote; }
    // The confirmation while it is shown; null otherwise.
    QMessageBox *clearConfirmation() const { return m_confirmation; }
    // "History Not Cleared", while it is shown; null otherwise.
    QMessageBox *clearFailure() const { return m_failure; }
    // The question before a shorter period deletes captures, while it is
    // shown; null otherwise.
    QMessageBox *retentionConfirmation() const { return m_retentionConfirmation; }

    QCheckBox *historySwitch() const { return m_enabled; }
    QLabel *retentionLabel() const { return m_retention; }
    Stepper *retentionStepper() const { return m_stepper; }

private:
    void showRetention();
    // The stepper's new period: kept, or asked about first.
    void changeRetention(qint64 days);
    void confirmRetention(qint64 days, const QList<QUuid> &expiring);
    void showDiskUsage();
    void showAccess();
    // A change the store could not save: `title`, why, and `consequence`
    // ("... come back") at the next start.
    void tellNotSaved(const QString &title, const QString &consequence);

    ExportSettings &m_settings;
    QCheckBox *m_enabled;
    QLabel *m_retention;
    Stepper *m_stepper;
    HistoryStorageService &m_store;
    QLabel *m_diskUsage;
    QLabel *m_readOnlyNote;
    QWidget *m_readOnlyRow = nullptr;
    QPushButton *m_clear;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_failure;
    QPointer<QMessageBox> m_retentionConfirmation;
};

} // namespace framelark
