#pragma once

#include "platform/Randomness.h"

namespace framelark {

// The kernel's random number generator (getrandom), which waits only until
// it has been seeded once after boot. It keeps nothing: any part that wants
// the system's random numbers holds one of its own.
class SystemRandomness : public Randomness
{
public:
    void fill(void *data, std::size_t size) override;
};

} // namespace framelark
