#include "capture/DetachedFlow.h"

#include "capture/CaptureLogging.h"

#include <QObject>

namespace framelark {

namespace {

void tell(const DetachedFlow::Teller &teller, const QString &what, const QString &reason)
{
    qCWarning(lcCapture, "%s stopped: %s", qUtf8Printable(what), qUtf8Printable(reason));
    if (teller)
        teller(QObject::tr("%1 Failed").arg(what), reason);
}

QCoro::Task<void> finish(QCoro::Task<void> flow, QString what, DetachedFlow::Teller teller, RunningWork *counted)
{
    const RunningWork::Piece running(counted, RunningWork::Kind::flow);
    try {
        co_await flow;
    } catch (const std::exception &error) {
        tell(teller, what, QString::fromUtf8(error.what()));
    } catch (...) {
        tell(teller, what, QObject::tr("An unexpected error stopped it."));
    }
}

} // namespace

DetachedFlow::DetachedFlow(Teller teller, RunningWork *running)
    : m_teller(std::move(teller))
    , m_running(running)
{ }

void DetachedFlow::start(QCoro::Task<void> flow, const QString &what) const
{
    // The wrapper runs on by itself; its task is finished when it returns
    // here or once the flow ends, and its frame then goes on its own. It
    // keeps its own copy of the teller, whatever becomes of this; the count
    // is the root's, which outlives every flow the quit waits for.
    finish(std::move(flow), what, m_teller, m_running);
}

} // namespace framelark
