#pragma once

#include <functional>

namespace framelark {

// Qt's X11 plugin ends the process at once (exit(1)) when it finds its
// connection to the X server broken (the server ended, or it cut this
// client off), without returning to the event loop, so no quit runs. It
// says so first, as a warning: `beforeExit` runs then, once, on the main
// thread, while everything still exists. It must not run the event loop,
// which would find the broken connection again.
void setDisplayLossHandler(std::function<void()> beforeExit);

} // namespace framelark
