#include "scroll/FrameStitcher.h"

#include <cstdlib>
#include <utility>

// How far the input seen moves the page: the steps a wheel click, Page
// Down or arrow key was measured to move in this capture.
namespace framelark {

std::optional<int> FrameStitcher::expectedOffset(const ScrollInput &input) const
{
    // A frame that may not show all the input yet is where no step says;
    // nor is any frame once one moved with no input seen, until the
    // pictures alone place one again: the watch missed what moved it.
    if (!input.observed || input.unsized || input.partlyShown || m_moveUnseen)
        return std::nullopt;
    int offset = 0;
    const std::pair<int, const StepMeasure *> parts[] = {
        {input.wheelClicks, &m_wheelStep}, {input.pageKeys, &m_pageStep}, {input.lineKeys, &m_lineStep}};
    for (const auto &[count, measure] : parts) {
        if (count == 0)
            continue;
        const std::optional<int> step = measure->known();
        if (!step)
            return std::nullopt;
        offset += count * *step;
    }
    return offset;
}

void FrameStitcher::measure(int offset)
{
    if (!m_input.observed || m_input.unsized || m_input.partlyShown)
        return;
    // Only input of one kind tells that kind's step.
    const std::pair<int, StepMeasure *> parts[] = {
        {m_input.wheelClicks, &m_wheelStep}, {m_input.pageKeys, &m_pageStep}, {m_input.lineKeys, &m_lineStep}};
    int kinds = 0;
    for (const auto &[count, measure] : parts)
        kinds += count != 0 ? 1 : 0;
    if (kinds != 1)
        return;
    for (const auto &[count, measure] : parts)
        if (count != 0)
            measure->see(count, offset);
}

std::optional<int> FrameStitcher::StepMeasure::known() const
{
    if (varies || agreeing < 2 || !linear)
        return std::nullopt;
    return step;
}

void FrameStitcher::StepMeasure::see(int count, int offset)
{
    if (varies)
        return;
    const int unit = offset / count;
    if (offset % count != 0 || unit <= 0 || (step && *step != unit)) {
        varies = true;
        step.reset();
        return;
    }
    if (!step) {
        step = unit;
        firstCount = std::abs(count);
    }
    ++agreeing;
    linear = linear || std::abs(count) == 1 || std::abs(count) != firstCount;
}

bool FrameStitcher::tooFast(const ScrollInput &input) const
{
    if (!input.observed || input.unsized)
        return true;
    const std::optional<int> expected = expectedOffset(input);
    if (expected)
        return std::abs(*expected) >= m_reference.height();
    // A step not measured yet: a few clicks or one page share rows still.
    constexpr int fewClicks = 5;
    constexpr int fewLines = 10;
    return std::abs(input.pageKeys) > 1 || std::abs(input.wheelClicks) > fewClicks
        || std::abs(input.lineKeys) > fewLines;
}

bool FrameStitcher::scrolledBySteps() const
{
    return m_input.scrolled() && expectedOffset() != 0;
}

} // namespace framelark
