#pragma once

#include <cstddef>

namespace framelark {

// Random bytes nobody can predict, for what must stay unknown outside the
// program (the noise keys of redactions).
class Randomness
{
public:
    virtual ~Randomness() = default;
    // Fills `size` bytes at `data`. Throws PlatformError when the system
    // gives none.
    virtual void fill(void *data, std::size_t size) = 0;
};

} // namespace framelark
