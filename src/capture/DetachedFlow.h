#pragma once

#include "core/RunningWork.h"

#include <QString>

#include <qcorotask.h>

#include <functional>

namespace framelark {

// Where a flow that nobody awaits (started by a hot key, a menu entry, a
// later start of the program) ends: a failure that leaves it is logged and
// told to the user, never kept in a task nobody reads.
class DetachedFlow
{
public:
    using Teller = std::function<void(const QString &summary, const QString &body)>;

    // Failures are told through `teller` (a desktop notification, say);
    // without one they are only logged. Each flow is counted in `running`
    // (if any) from its start to its end: the quit lets them end before the
    // program does, as one left suspended would never be resumed, and what
    // it holds (an overlay, a screen's picture) would never be freed.
    explicit DetachedFlow(Teller teller = {}, RunningWork *running = nullptr);

    // `what` names the flow as the user knows it ("Capture Window").
    void start(QCoro::Task<void> flow, const QString &what) const;

private:
    Teller m_teller;
    RunningWork *m_running;
};

} // namespace framelark
