#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace framelark {

class ExportSettings;
class Stepper;

// The "History" page of the Preferences window: whether captures are
// recorded, and how many days the cleanup at launch keeps them.
class HistorySettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit HistorySettingsView(ExportSettings &settings, QWidget *parent = nullptr);

    // "Keep for 30 days", with the stored number as it is.
    static QString retentionText(qint64 days);

    QCheckBox *historySwitch() const { return m_enabled; }
    QLabel *retentionLabel() const { return m_retention; }
    Stepper *retentionStepper() const { return m_stepper; }

private:
    void showRetention();

    ExportSettings &m_settings;
    QCheckBox *m_enabled;
    QLabel *m_retention;
    Stepper *m_stepper;
};

} // namespace framelark
