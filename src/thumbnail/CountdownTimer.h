#pragma once

#include <functional>
#include <memory>

namespace framelark {

// A repeating tick source for a thumbnail's countdown, injectable so that
// tests drive time themselves.
class CountdownTimer
{
public:
    virtual ~CountdownTimer() = default;
    // Starts ticking every `intervalMs`, replacing any earlier tick function.
    virtual void start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // A tick source on the main event loop.
    static std::unique_ptr<CountdownTimer> create();
};

} // namespace framelark
