#pragma once

#include <QString>

#include <array>
#include <optional>

namespace framelark {

// The date filters of the history panel. Never stored.
enum class HistoryDateFilter {
    today,
    lastWeek,
    lastMonth,
    all,
    favorites,
};

inline constexpr std::array<HistoryDateFilter, 5> allHistoryDateFilters = {
    HistoryDateFilter::today,
    HistoryDateFilter::lastWeek,
    HistoryDateFilter::lastMonth,
    HistoryDateFilter::all,
    HistoryDateFilter::favorites,
};

QString rawValue(HistoryDateFilter filter);
std::optional<HistoryDateFilter> historyDateFilterFromRawValue(QStringView text);
// The chip title.
QString title(HistoryDateFilter filter);
QString icon(HistoryDateFilter filter);

} // namespace framelark
