#pragma once

#include <QWidget>

class QCheckBox;

namespace framelark {

class ExportSettings;
class Updater;

// The "General" page: whether saving posts a notification, the update
// backend's two automatic settings, and the five hot keys as a reminder.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT
public:
    GeneralSettingsView(ExportSettings &settings, Updater &updater, QWidget *parent = nullptr);

    QCheckBox *showNotificationsSwitch() const { return m_showNotifications; }
    QCheckBox *automaticChecksSwitch() const { return m_automaticChecks; }
    QCheckBox *automaticDownloadsSwitch() const { return m_automaticDownloads; }

    // The hot keys as the page lists them: what each does and its keys,
    // marked where another program holds them.
    static QList<std::pair<QString, QString>> shortcutRows();

private:
    QCheckBox *m_showNotifications;
    QCheckBox *m_automaticChecks;
    QCheckBox *m_automaticDownloads;
};

} // namespace framelark
