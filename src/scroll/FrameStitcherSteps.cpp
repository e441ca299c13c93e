#include "scroll/FrameStitcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>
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
    const std::tuple<int, int, const StepMeasure *, const StepFit *> parts[] = {
        {input.wheelClicks, m_counted.wheelClicks, &m_wheelStep, &m_counted.wheel},
        {input.pageKeys, m_counted.pageKeys, &m_pageStep, &m_counted.page},
        {input.lineKeys, m_counted.lineKeys, &m_lineStep, &m_counted.line}};
    const bool oneKind = (input.wheelClicks != 0) + (input.pageKeys != 0) + (input.lineKeys != 0) == 1;
    for (const auto &[count, before, measure, fit] : parts) {
        if (count == 0)
            continue;
        std::optional<int> step = measure->known();
        // Where the page stood must bear the whole step out; with steps of
        // one kind alone, it must also put the page where the whole step
        // does.
        const std::optional<int> row
            = oneKind && step ? std::optional(m_counted.position + count * *step) : std::nullopt;
        if (step && !fit->bearsOut(before + count, row))
            step.reset();
        if (!step) {
            // A step of a row and a fraction, fitted to where the page
            // stood, where it tells one row.
            const std::optional<std::pair<int, int>> fitted = fittedRange(input);
            if (fitted && fitted->first == fitted->second)
                return fitted->first;
            return std::nullopt;
        }
        offset += count * *step;
    }
    return offset;
}

bool FrameStitcher::byWholeSteps(const ScrollInput &input) const
{
    // As the expected offset goes: where a whole step is not borne out, the
    // fit placed the frame.
    const std::tuple<int, int, const StepMeasure *, const StepFit *> parts[] = {
        {input.wheelClicks, m_counted.wheelClicks, &m_wheelStep, &m_counted.wheel},
        {input.pageKeys, m_counted.pageKeys, &m_pageStep, &m_counted.page},
        {input.lineKeys, m_counted.lineKeys, &m_lineStep, &m_counted.line}};
    return std::all_of(std::begin(parts), std::end(parts), [](const auto &part) {
        const auto &[count, before, measure, fit] = part;
        return count == 0 || (measure->known() && fit->bearsOut(before + count, std::nullopt));
    });
}

std::optional<std::pair<int, int>> FrameStitcher::fittedRange(const ScrollInput &input) const
{
    if (!input.observed || input.unsized || input.partlyShown || m_moveUnseen)
        return std::nullopt;
    // Steps of one kind only: each kind's fit counts its own steps from
    // where the page last moved by another.
    const std::tuple<int, int, const StepFit *> parts[] = {
        {input.wheelClicks, m_counted.wheelClicks, &m_counted.wheel},
        {input.pageKeys, m_counted.pageKeys, &m_counted.page},
        {input.lineKeys, m_counted.lineKeys, &m_counted.line}};
    std::optional<std::pair<int, int>> range;
    int kinds = 0;
    for (const auto &[count, before, fit] : parts) {
        if (count == 0)
            continue;
        ++kinds;
        if (const std::optional<std::pair<int, int>> rows = fit->at(before + count))
            range = std::pair {rows->first - m_counted.position, rows->second - m_counted.position};
    }
    // Over a few rows, the fit tells too little to place by.
    constexpr int fewRows = 5;
    if (kinds != 1 || !range || range->second - range->first >= fewRows)
        return std::nullopt;
    return range;
}

std::optional<std::pair<int, int>> FrameStitcher::expectedRange() const
{
    if (const std::optional<int> expected = expectedOffset())
        return std::pair {*expected, *expected};
    return fittedRange(m_input);
}

void FrameStitcher::count(int offset, bool measures, bool movedUnseen)
{
    const ScrollInput &input = m_input;
    m_counted.position += offset;
    m_counted.wheelClicks += input.wheelClicks;
    m_counted.pageKeys += input.pageKeys;
    m_counted.lineKeys += input.lineKeys;
    const std::tuple<int, int, StepFit *> parts[] = {
        {input.wheelClicks, m_counted.wheelClicks, &m_counted.wheel},
        {input.pageKeys, m_counted.pageKeys, &m_counted.page},
        {input.lineKeys, m_counted.lineKeys, &m_counted.line}};
    int kinds = 0;
    for (const auto &[count, total, fit] : parts)
        kinds += count != 0 ? 1 : 0;
    // Where the page moved by what no count of one kind tells (a drag, Home
    // or End, keys of two kinds, a move the watch did not see, clicks at the
    // page's end that moved nothing), each fit begins again from here; a
    // kind's steps moved the page away from where the others' counts put it.
    const bool unknown = !input.observed || input.unsized || movedUnseen || kinds > 1 || (kinds == 0) != (offset == 0);
    for (const auto &[count, total, fit] : parts)
        if (unknown || (kinds == 1 && count == 0))
            fit->seen.clear();
    if (!measures || input.partlyShown)
        return;
    for (const auto &[count, total, fit] : parts)
        fit->see(total, m_counted.position);
}

namespace {

// Every reading of where the page stood that the frames seen allow: a start
// and a step such that each frame's row is its position rounded, which the
// fit passes to `reading` (one for each corner of the area they make up).
template<typename Reading>
void readings(const std::vector<std::pair<int, int>> &seen, Reading reading)
{
    constexpr double half = 0.5;
    constexpr double slack = 1e-9;
    auto allowed = [&](double start, double step) {
        return std::all_of(seen.begin(), seen.end(), [&](const std::pair<int, int> &frame) {
            return std::abs(start + step * frame.first - frame.second) <= half + slack;
        });
    };
    // A corner lies where the bounds of two frames with different counts
    // meet: start + step * count = row +- half for both.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const auto [countA, rowA] = seen[i];
            const auto [countB, rowB] = seen[j];
            if (countA == countB)
                continue;
            for (const double a : {rowA - half, rowA + half})
                for (const double b : {rowB - half, rowB + half}) {
                    const double step = (b - a) / (countB - countA);
                    const double start = a - step * countA;
                    if (allowed(start, step))
                        reading(start, step);
                }
        }
}

} // namespace

void FrameStitcher::StepFit::see(int count, int position)
{
    if (off)
        return;
    if (!seen.empty() && count != seen.back().first) {
        const int steps = std::abs(count - seen.back().first);
        firstCount = firstCount == 0 ? steps : firstCount;
        linear = linear || steps == 1 || steps != firstCount;
    }
    seen.emplace_back(count, position);
    // The first frame seen and the latest bound the step the closest; those
    // between add little.
    constexpr size_t kept = 24;
    if (seen.size() > kept)
        seen.erase(seen.begin() + 1);
    bool spread = false;
    bool fits = true;
    for (const auto &[c, row] : seen) {
        spread = spread || c != seen.front().first;
        fits = fits && std::abs(row - seen.front().second) <= 1;
    }
    if (spread) {
        fits = false;
        readings(seen, [&](double, double) { fits = true; });
    }
    if (!fits) {
        off = true;
        seen.clear();
    }
}

bool FrameStitcher::StepFit::bearsOut(int count, std::optional<int> row) const
{
    if (off || seen.size() < 2)
        return false;
    // A step of some rows and a fraction shows a row more or less than the
    // whole step once the fractions add up to a row: where the page stood
    // after steps seen `span` apart bounds the fraction under 1/span. Two
    // clicks of 89 rows may be clicks of 89.33, and a frame the input alone
    // places after them (over a blank page) a row off; a third of a row
    // shows within three steps. Smaller fractions can look whole for longer
    // than any capture waits to place its first frames by the input.
    constexpr int fewestSteps = 3;
    const auto [least, most] = std::minmax_element(
        seen.begin(), seen.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (most->first - least->first < fewestSteps)
        return false;
    if (!row)
        return true;
    const std::optional<std::pair<int, int>> rows = at(count);
    return rows && *row >= rows->first && *row <= rows->second;
}

std::optional<std::pair<int, int>> FrameStitcher::StepFit::at(int count) const
{
    if (off || !linear || seen.size() < 2)
        return std::nullopt;
    double least = 0;
    double most = 0;
    bool any = false;
    readings(seen, [&](double start, double step) {
        const double row = start + step * count;
        least = any ? std::min(least, row) : row;
        most = any ? std::max(most, row) : row;
        any = true;
    });
    if (!any)
        return std::nullopt;
    // The rows those positions round to.
    constexpr double slack = 1e-9;
    return std::pair {int(std::ceil(least - 0.5 - slack)), int(std::floor(most + 0.5 + slack))};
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
