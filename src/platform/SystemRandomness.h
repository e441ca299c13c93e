#pragma once

#include "platform/Randomness.h"

namespace framelark {

// The kernel's random number generator (getrandom), which waits only until
// it has been seeded once after boot.
class SystemRandomness : public Randomness
{
public:
    static SystemRandomness &shared();

    void fill(void *data, std::size_t size) override;
};

} // namespace framelark
