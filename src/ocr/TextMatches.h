#pragma once

#include <algorithm>
#include <vector>

namespace framelark {

// Matches of a text (anything with `start` and `length`) by position, one
// for each stretch: where two overlap, the one that starts first (or,
// starting together, the longer) stays.
template<typename Match> std::vector<Match> nonOverlapping(std::vector<Match> matches)
{
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    std::vector<Match> kept;
    for (const Match &m : matches) {
        if (kept.empty() || m.start >= kept.back().start + kept.back().length)
            kept.push_back(m);
    }
    return kept;
}

} // namespace framelark
