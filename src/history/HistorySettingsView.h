#pragma once

#include <QMessageBox>
#include <QPointer>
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
    // empties the store, "Cancel" changes nothing.
    void confirmClearAll();

    QLabel *diskUsageLabel() const { return m_diskUsage; }
    QPushButton *clearButton() const { return m_clear; }
    // The confirmation while it is shown; null otherwise.
    QMessageBox *clearConfirmation() const { return m_confirmation; }

    QCheckBox *historySwitch() const { return m_enabled; }
    QLabel *retentionLabel() const { return m_retention; }
    Stepper *retentionStepper() const { return m_stepper; }

private:
    void showRetention();
    void showDiskUsage();

    ExportSettings &m_settings;
    QCheckBox *m_enabled;
    QLabel *m_retention;
    Stepper *m_stepper;
    HistoryStorageService &m_store;
    QLabel *m_diskUsage;
    QPushButton *m_clear;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace framelark
