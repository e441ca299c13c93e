#pragma once

#include "platform/Compositor.h"

namespace framelark {

// The compositing manager of the X display: the answer is asked of the
// server once and then kept until the server says the compositor's
// selection changed hands (asked again at each call on a server without
// XFIXES). One watch for the process, on Qt's connection. Main thread.
class X11Compositor : public Compositor
{
public:
    bool isActive() override;
};

} // namespace framelark
