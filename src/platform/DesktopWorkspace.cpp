/*
 * Opens URLs with the desktop's default handler. It reveals files by asking the file manager
 * service on the session bus to show them, and opens the file's folder instead when there is no
 * bus or the call fails. revealFile returns before the service answers, and the fallback then runs
 * from a reply watcher that this object parents.
 */
#include "platform/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcWorkspace, "framelark.workspace")

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// Long enough for a file manager that is started for the call.
constexpr int kCallTimeoutMs = 10000;

} // namespace

DesktopWorkspace::DesktopWorkspace(QObject *parent)
    : QObject(parent)
{ }

// Invalid or empty URLs are refused with a warning before QDesktopServices is asked. Any failure
// is logged and returned as false.
bool DesktopWorkspace::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty()) {
        qCWarning(lcWorkspace, "Cannot open an invalid URL");
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcWorkspace, "Could not open %s", qUtf8Printable(url.toDisplayString()));
        return false;
    }
    return true;
}

bool DesktopWorkspace::revealFile(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) {
        qCWarning(lcWorkspace, "Cannot reveal %s: no such file", qUtf8Printable(path));
        return false;
    }
    const QString folder = file.absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the folder opens at once, and its result is the answer.
    if (!bus.isConnected())
        return openFolder(folder);

    // The service name doubles as the interface name in this call.
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManagerService, kFileManagerPath, kFileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs, encoded in full, and a startup id, which is left empty
    // here.
    call << QStringList {QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString(); // startup id
    // Asynchronous, so that a file manager being started never holds up the
    // caller; the folder opens instead when there is none.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    // The watcher deletes itself once the answer arrives, whether it is a reply or an error.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, folder](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            qCDebug(
                lcWorkspace, "No file manager service (%s); opening the folder", qUtf8Printable(reply.error().name()));
            openFolder(folder);
        }
    });
    // True means only that the call was sent: a later failure opens the folder and does not reach
    // the caller.
    return true;
}

bool DesktopWorkspace::openFolder(const QString &folder)
{
    return openUrl(QUrl::fromLocalFile(folder));
}

} // namespace framelark
