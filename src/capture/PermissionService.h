#pragma once

#include "capture/PermissionServiceProtocol.h"
#include "platform/ScreenAccess.h"
#include "platform/StoredSetting.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>

#include <QMessageBox>

namespace framelark {

// The screen-recording access status with the request, the alert shown when a
// capture lacks access, and the restart that applies a grant. The flags
// "permission.hasRequested" and "permission.pendingCheck" carry the state
// across a request and across a restart. Main thread only.
class PermissionService : public QObject, public PermissionServiceProtocol
{
    Q_OBJECT
    Q_PROPERTY(framelark::ScreenCapturePermission status READ status NOTIFY statusChanged)
public:
    static const StoredSetting<bool> hasRequested;
    static const StoredSetting<bool> pendingCheck;
    static const QString hasRequestedKey;
    static const QString pendingCheckKey;

    // Reads the status from `access` once; keeps its flags in `settings`.
    PermissionService(ScreenAccess &access, SettingsWriter &settings, QObject *parent = nullptr);
    ~PermissionService() override;

    // How this program asks itself to quit: through the application's quit
    // rule, true when the quit goes ahead. Without it nothing restarts.
    void setRequestQuit(std::function<bool()> requestQuit) { m_requestQuit = std::move(requestQuit); }
    // How the new instance is started once this one quits; by default the
    // program's own executable, started when this process has closed its
    // display connection (so the new instance can take the hot keys).
    void setStartNewInstance(std::function<void()> start) { m_startNewInstance = std::move(start); }
    void setRestartDelay(std::chrono::milliseconds delay) { m_restartDelay = delay; }

    ScreenCapturePermission status() const override { return m_status; }
    bool hasScreenAccess() const override;
    void refreshStatus() override;
    QCoro::Task<bool> requestPermission() override;
    void openSettingsAndRestart() override;
    void showPermissionAlert() override;
    void restartApp() override;
    bool checkPendingPermission() override;
    void expectGrantAtNextLaunch() override;
    // Whether access was asked for, ever.
    bool hasRequestedAccess() const;

    // The desktop's access this service reads.
    ScreenAccess &screenAccess() const { return m_access; }

    // The alert while it is open.
    QMessageBox *alert() const { return m_alert; }

    // Starts a program (a new instance of this one) at the end of this
    // process, after main has returned; once only.
    static void startNewInstanceAtExit(const QString &program, const QStringList &arguments = {});

signals:
    void statusChanged(framelark::ScreenCapturePermission status);

private:
    void setStatus(ScreenCapturePermission status);

    ScreenAccess &m_access;
    SettingsWriter &m_settings;
    ScreenCapturePermission m_status = ScreenCapturePermission::notDetermined;
    std::function<bool()> m_requestQuit;
    std::function<void()> m_startNewInstance;
    std::chrono::milliseconds m_restartDelay {500};
    QPointer<QMessageBox> m_alert;
};

} // namespace framelark
