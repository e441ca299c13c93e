#pragma once

namespace framelark {

// Whether a compositing manager runs on the display, so that translucent
// windows and fades show as such. Checked on each call: compositors come and
// go while the program runs.
bool compositorActive();

} // namespace framelark
