#include "capture/DetachedFlow.h"

#include "capture/CaptureLogging.h"
#include "platform/DesktopPlatform.h"
#include "platform/Notifications.h"

namespace framelark {

namespace {

DetachedFlow::Teller &teller()
{
    static DetachedFlow::Teller current = [](const QString &summary, const QString &body) {
        DesktopPlatform::current().notifications().post(summary, body);
    };
    return current;
}

int flowsRunning = 0;

// Counts a flow from its start to its end, however it ends.
struct Running {
    Running() { ++flowsRunning; }
    ~Running() { --flowsRunning; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
};

void tell(const QString &what, const QString &reason)
{
    qCWarning(lcCapture, "%s stopped: %s", qUtf8Printable(what), qUtf8Printable(reason));
    if (teller())
        teller()(QObject::tr("%1 Failed").arg(what), reason);
}

QCoro::Task<void> finish(QCoro::Task<void> flow, QString what)
{
    const Running running;
    try {
        co_await flow;
    } catch (const std::exception &error) {
        tell(what, QString::fromUtf8(error.what()));
    } catch (...) {
        tell(what, QObject::tr("An unexpected error stopped it."));
    }
}

} // namespace

void DetachedFlow::start(QCoro::Task<void> flow, const QString &what)
{
    // The wrapper runs on by itself; its task is finished when it returns
    // here or once the flow ends, and its frame then goes on its own.
    finish(std::move(flow), what);
}

int DetachedFlow::running()
{
    return flowsRunning;
}

void DetachedFlow::setTeller(Teller value)
{
    teller() = std::move(value);
}

} // namespace framelark
