/*
 * Tracks screen-recording access and drives the request, the alert and the restart that applies a
 * grant. The status comes from ScreenAccess and changes only through setStatus, which signals real
 * changes only. Two stored flags link runs: each request sets hasRequested, and the alert's
 * Restart sets pendingCheck, which checkPendingPermission consumes once at the next launch. A
 * restart needs the quit callback to agree, then flushes the settings and starts the next
 * instance, by default after this process's main has returned.
 */
#include "capture/PermissionService.h"

#include "capture/CaptureLogging.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace framelark {

const StoredSetting<bool> PermissionService::hasRequested {"permission.hasRequested", false};
const StoredSetting<bool> PermissionService::pendingCheck {"permission.pendingCheck", false};
const QString PermissionService::hasRequestedKey = QLatin1String(hasRequested.key);
const QString PermissionService::pendingCheckKey = QLatin1String(pendingCheck.key);

namespace {

struct PendingStart {
    QString program;
    QStringList arguments;
};

// One record for the whole process, filled by startNewInstanceAtExit and read by the exit handler;
// a function-local static, so it exists whenever either runs.
PendingStart &pendingStart()
{
    static PendingStart pending;
    return pending;
}

void startPendingInstance()
{
    // An empty program means nothing was scheduled, so the exit starts nothing.
    if (!pendingStart().program.isEmpty())
        QProcess::startDetached(pendingStart().program, pendingStart().arguments);
}

} // namespace

PermissionService::PermissionService(ScreenAccess &access, SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_access(access)
    , m_settings(settings)
    , m_startNewInstance([] { startNewInstanceAtExit(QCoreApplication::applicationFilePath()); })
{
    // No receiver can be connected yet, so a grant found here sets the status without reaching
    // anyone through the signal.
    refreshStatus();
}

PermissionService::~PermissionService()
{
    // Closes an alert that is still open; once the box has deleted itself the QPointer is null and
    // this deletes nothing.
    delete m_alert;
}

bool PermissionService::hasScreenAccess() const
{
    return m_access.hasAccess();
}

void PermissionService::setStatus(ScreenCapturePermission status)
{
    // An equal status emits nothing, so receivers see only real changes.
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void PermissionService::refreshStatus()
{
    // A refresh never finds a refusal: only a refused request does.
    setStatus(m_access.hasAccess() ? ScreenCapturePermission::granted : ScreenCapturePermission::notDetermined);
}

QCoro::Task<bool> PermissionService::requestPermission()
{
    // Stored before asking, so it is set whatever the answer.
    hasRequested.storeIn(m_settings, true);
    const bool granted = m_access.requestAccess();
    setStatus(granted ? ScreenCapturePermission::granted : ScreenCapturePermission::denied);
    co_return granted;
}

void PermissionService::openSettingsAndRestart()
{
    m_access.openSettings();
    // The restart comes m_restartDelay (500 ms unless changed) after the settings open; the timer
    // belongs to this object, so it is dropped if the service is destroyed first.
    QTimer::singleShot(m_restartDelay, this, &PermissionService::restartApp);
}

void PermissionService::showPermissionAlert()
{
    // One alert at a time: a second call brings the open one to the front.
    if (m_alert) {
        m_alert->raise();
        m_alert->activateWindow();
        return;
    }
    auto *box = new QMessageBox;
    // Deleted when closed; m_alert, a QPointer, then turns null, so the next call builds a new
    // box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Screen Recording Permission Required"));
    box->setInformativeText(QStringLiteral(
        "If you've already enabled permission, restart to apply.\nOtherwise, open System Settings to enable it."));
    QPushButton *restart = box->addButton(QStringLiteral("Restart App"), QMessageBox::AcceptRole);
    QPushButton *settings = box->addButton(QStringLiteral("Open System Settings"), QMessageBox::ActionRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(restart);
    box->setEscapeButton(cancel);
    // Runs on any close; Cancel or Escape matches neither button and does nothing.
    connect(box, &QMessageBox::finished, this, [this, box, restart, settings] {
        QAbstractButton *chosen = box->clickedButton();
        if (chosen == restart) {
            // Set first, so restartApp's flush writes the flag out for the new instance.
            expectGrantAtNextLaunch();
            restartApp();
        } else if (chosen == settings) {
            m_access.openSettings();
        }
    });
    m_alert = box;
    box->open();
    box->raise();
    box->activateWindow();
}

void PermissionService::restartApp()
{
    // The new instance starts only once this one really quits: a refused quit
    // (an editor or the history still open) must not leave two running.
    if (!m_requestQuit || !m_requestQuit())
        return;
    // The new instance reads the flags from the file.
    m_settings.flush();
    // With no starter set, the quit still goes ahead but nothing new starts.
    if (m_startNewInstance)
        m_startNewInstance();
}

bool PermissionService::checkPendingPermission()
{
    // No pending restart: false, without asking the desktop.
    if (!pendingCheck.valueIn(m_settings, lcCapture()))
        return false;
    // Cleared at once, so only the first launch after the restart can report the grant.
    pendingCheck.storeIn(m_settings, false);
    return m_access.hasAccess();
}

void PermissionService::expectGrantAtNextLaunch()
{
    pendingCheck.storeIn(m_settings, true);
}

bool PermissionService::hasRequestedAccess() const
{
    return hasRequested.valueIn(m_settings, lcCapture());
}

void PermissionService::startNewInstanceAtExit(const QString &program, const QStringList &arguments)
{
    // A second call keeps the first program and arguments and registers no second handler.
    if (!pendingStart().program.isEmpty())
        return;
    pendingStart() = {program, arguments};
    // After main returns, the application object is gone and with it our
    // X connection and its key grabs, which the new instance takes over.
    std::atexit(startPendingInstance);
}

} // namespace framelark
