#pragma once

#include "core/CaseList.h"

#include <QString>

namespace framelark {

// The date filters of the history panel. Never stored.
enum class HistoryDateFilter {
    today,
    lastWeek,
    lastMonth,
    all,
    favorites,
};

template<> struct CaseList<HistoryDateFilter> {
    static constexpr std::array cases {HistoryDateFilter::today, HistoryDateFilter::lastWeek,
        HistoryDateFilter::lastMonth, HistoryDateFilter::all, HistoryDateFilter::favorites};
};

QString rawValue(HistoryDateFilter filter);
// The chip title.
QString title(HistoryDateFilter filter);
QString icon(HistoryDateFilter filter);

} // namespace framelark
