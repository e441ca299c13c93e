#pragma once

#include <QString>

#include <qcorotask.h>

#include <functional>

namespace framelark {

// A flow that nobody awaits (started by a hot key, a menu entry, a later
// start of the program) ends here: a failure that leaves it is logged and
// told to the user, never kept in a task nobody reads.
namespace DetachedFlow {

using Teller = std::function<void(const QString &summary, const QString &body)>;

// `what` names the flow as the user knows it ("Capture Window").
void start(QCoro::Task<void> flow, const QString &what);

// Flows started and not yet ended. The quit lets them end before the program
// does: one left suspended would never be resumed, and what it holds (an
// overlay, a screen's picture) would never be freed.
int running();

// Where failures are told; desktop notifications until set. For tests.
void setTeller(Teller teller);

} // namespace DetachedFlow

} // namespace framelark
