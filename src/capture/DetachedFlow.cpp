#include "capture/DetachedFlow.h"

#include "capture/CaptureLogging.h"

#include <QObject>

namespace framelark {

namespace {

int flowsRunning = 0;

// Counts a flow from its start to its end, however it ends.
struct Running {
    Running() { ++flowsRunning; }
    ~Running() { --flowsRunning; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
};

void tell(const DetachedFlow::Teller &teller, const QString &what, const QString &reason)
{
    qCWarning(lcCapture, "%s stopped: %s", qUtf8Printable(what), qUtf8Printable(reason));
    if (teller)
        teller(QObject::tr("%1 Failed").arg(what), reason);
}

QCoro::Task<void> finish(QCoro::Task<void> flow, QString what, DetachedFlow::Teller teller)
{
    const Running running;
    try {
        co_await flow;
    } catch (const std::exception &error) {
        tell(teller, what, QString::fromUtf8(error.what()));
    } catch (...) {
        tell(teller, what, QObject::tr("An unexpected error stopped it."));
    }
}

} // namespace

DetachedFlow::DetachedFlow(Teller teller)
    : m_teller(std::move(teller))
{ }

void DetachedFlow::start(QCoro::Task<void> flow, const QString &what) const
{
    // The wrapper runs on by itself; its task is finished when it returns
    // here or once the flow ends, and its frame then goes on its own. It
    // keeps its own copy of the teller, whatever becomes of this.
    finish(std::move(flow), what, m_teller);
}

int DetachedFlow::running()
{
    return flowsRunning;
}

} // namespace framelark
