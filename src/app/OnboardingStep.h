#pragma once

#include <array>
#include <optional>

namespace framelark {

// The steps of the first-run window, in the order they are shown.
enum class OnboardingStep {
    welcome = 0,
    shortcuts = 1,
    permission = 2,
};

inline constexpr std::array allOnboardingSteps
    = {OnboardingStep::welcome, OnboardingStep::shortcuts, OnboardingStep::permission};

inline std::optional<OnboardingStep> onboardingStepFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return OnboardingStep(raw);
}

} // namespace framelark
