#pragma once

#include <qcorotask.h>

#include <chrono>

namespace framelark {

// A wait the user asked for (a capture a few seconds after the selection):
// it ends when it should. Qt's default timers may end one up to a twentieth
// of its length late, which the user would wait on top. Main thread.
QCoro::Task<> waitDeliberately(std::chrono::milliseconds duration);

} // namespace framelark
