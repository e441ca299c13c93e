#pragma once

namespace framelark {

// Whether a compositing manager draws the desktop, so that translucent
// windows and fades show as such. Compositors come and go while the program
// runs: ask when it matters, not once. Main thread.
class Compositor
{
public:
    virtual ~Compositor() = default;

    virtual bool isActive() = 0;
};

} // namespace framelark
