#pragma once

#include "imaging/RedactionNoise.h"
#include "platform/Randomness.h"

#include <algorithm>
#include <cstring>

namespace framelark::test {

// The noise key of the tests, so that pictures with redactions compare with
// their golden pictures run after run. The program itself never draws with
// a fixed key.
inline constexpr RedactionNoise::Key fixedNoiseKey {0x5DEECE66DULL, 0x2545F4914F6CDD1DULL};

inline const RedactionNoise &fixedNoise()
{
    static const RedactionNoise noise(fixedNoiseKey);
    return noise;
}

// "Random" bytes that are the fixed key over and over: an editor given them
// draws its view with fixedNoise().
class FixedKeyRandomness : public Randomness
{
public:
    void fill(void *data, std::size_t size) override
    {
        auto *bytes = static_cast<unsigned char *>(data);
        for (std::size_t done = 0; done < size;) {
            const std::size_t n = std::min(size - done, sizeof fixedNoiseKey);
            std::memcpy(bytes + done, fixedNoiseKey.data(), n);
            done += n;
        }
    }
};

} // namespace framelark::test
