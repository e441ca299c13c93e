#pragma once

#include "platform/Compositor.h"

namespace framelark {

// A compositor that runs when the test says so.
class FakeCompositor : public Compositor
{
public:
    bool isActive() override { return active; }

    bool active = false;
};

} // namespace framelark
