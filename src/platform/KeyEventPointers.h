#pragma once

#include <memory>

namespace framelark {

class KeyEventPointer;
class Screens;

// Starts watching where the pointer is at each key.
class KeyEventPointers
{
public:
    virtual ~KeyEventPointers() = default;

    // Watches until the result goes; positions on `screens`.
    virtual std::unique_ptr<KeyEventPointer> watch(const Screens &screens) = 0;
};

} // namespace framelark
