#pragma once

#include "platform/KeyEventPointer.h"
#include "platform/KeyEventPointers.h"

#include <memory>

namespace framelark {

// Never saw a key: the widgets' own pointer positions hold.
class FakeKeyEventPointer : public KeyEventPointer
{
public:
    std::optional<QPointF> pointerAt(const QKeyEvent &) const override { return std::nullopt; }
};

class FakeKeyEventPointers : public KeyEventPointers
{
public:
    std::unique_ptr<KeyEventPointer> watch(const Screens &) override
    {
        ++watches;
        return std::make_unique<FakeKeyEventPointer>();
    }

    int watches = 0;
};

} // namespace framelark
