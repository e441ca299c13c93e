#pragma once

#include <QWidget>

class QCheckBox;

namespace framelark {

class CaptureShortcuts;
class ExportSettings;
class Updater;

// The "General" page: whether saving posts a notification, the update
// backend's two automatic settings, and the five hot keys as a reminder.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT
public:
    // The hot keys listed are marked where `held` says another program holds
    // them.
    GeneralSettingsView(
        ExportSettings &settings, Updater &updater, const CaptureShortcuts &held, QWidget *parent = nullptr);

    QCheckBox *showNotificationsSwitch() const { return m_showNotifications; }
    QCheckBox *automaticChecksSwitch() const { return m_automaticChecks; }
    QCheckBox *automaticDownloadsSwitch() const { return m_automaticDownloads; }

    // The hot keys as the page lists them: what each does and its keys,
    // marked where another program holds them.
    static QList<std::pair<QString, QString>> shortcutRows(const CaptureShortcuts &held);

private:
    QCheckBox *m_showNotifications;
    QCheckBox *m_automaticChecks;
    QCheckBox *m_automaticDownloads;
};

} // namespace framelark
