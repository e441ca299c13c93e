#pragma once

namespace framelark {

// Whether a compositing manager runs on the display, so that translucent
// windows and fades show as such. Compositors come and go while the program
// runs: the answer is asked of the server once and then kept until the
// server says the compositor's selection changed hands (asked again at each
// call on a server without XFIXES). Main thread.
bool compositorActive();

} // namespace framelark
