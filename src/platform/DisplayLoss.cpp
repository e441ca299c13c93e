/*
 * Installs a Qt message handler once. On the first warning logged on the main thread after the X
 * connection breaks, it runs the registered handler a single time.
 */
#include "platform/DisplayLoss.h"

#include "platform/QtX11Connection.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <xcb/xcb.h>

namespace framelark {

namespace {

std::function<void()> handler;
QtMessageHandler previous = nullptr;
bool watching = false;
bool handled = false;

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Earlier handlers run first, so messages are still logged as before.
    if (previous)
        previous(type, context, message);
    if (handled || type != QtWarningMsg || !handler || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    xcb_connection_t *connection = qtX11Connection();
    // The warning's text is not read; only a broken xcb connection lets the handler run.
    if (!connection || xcb_connection_has_error(connection) == 0)
        return;
    // Set before the call, so warnings the handler logs do not run it again.
    handled = true;
    handler();
}

} // namespace

void setDisplayLossHandler(std::function<void()> beforeExit)
{
    handler = std::move(beforeExit);
    // Later calls only replace the handler, and an empty one leaves the hook in place but idle.
    if (!watching && handler) {
        watching = true;
        previous = qInstallMessageHandler(watch);
    }
}

} // namespace framelark
