#pragma once

#include "platform/PlatformError.h"
#include "platform/Randomness.h"

#include <cstdint>
#include <cstring>

namespace framelark {

// Predictable "random" bytes: a counter from `next`, eight bytes at a time,
// so that a test knows what a render drew. With `failing` set it gives none.
class FakeRandomness : public Randomness
{
public:
    void fill(void *data, std::size_t size) override
    {
        if (failing)
            throw PlatformError(QStringLiteral("No random numbers in this test"));
        auto *bytes = static_cast<unsigned char *>(data);
        while (size > 0) {
            const std::uint64_t word = next++;
            const std::size_t n = size < sizeof word ? size : sizeof word;
            std::memcpy(bytes, &word, n);
            bytes += n;
            size -= n;
        }
        ++fills;
    }

    std::uint64_t next = 1;
    int fills = 0;
    bool failing = false;
};

} // namespace framelark
