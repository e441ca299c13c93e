/*
 * Gives each history date filter its raw value, its chip title and a symbol name. Each property is
 * one switch with a case for every filter.
 */
#include "history/HistoryDateFilter.h"

namespace framelark {

// There is no default label, so a compiler that warns on unhandled enumerators points at each of
// these switches when a filter is added.
QString rawValue(HistoryDateFilter filter)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return QStringLiteral("today");
    case HistoryDateFilter::lastWeek:
        return QStringLiteral("lastWeek");
    case HistoryDateFilter::lastMonth:
        return QStringLiteral("lastMonth");
    case HistoryDateFilter::all:
        return QStringLiteral("all");
    case HistoryDateFilter::favorites:
        return QStringLiteral("favorites");
    }
    // Every filter returns above; the return only satisfies the compiler.
    Q_UNREACHABLE();
    return {};
}

QString title(HistoryDateFilter filter)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return QStringLiteral("Today");
    case HistoryDateFilter::lastWeek:
        // The chip titles name the spans in days rather than in weeks or months.
        return QStringLiteral("7 Days");
    case HistoryDateFilter::lastMonth:
        return QStringLiteral("30 Days");
    case HistoryDateFilter::all:
        return QStringLiteral("All");
    case HistoryDateFilter::favorites:
        return QStringLiteral("Favorites");
    }
    Q_UNREACHABLE();
    return {};
}

QString icon(HistoryDateFilter filter)
{
    switch (filter) {
    case HistoryDateFilter::today:
        return QStringLiteral("clock");
    case HistoryDateFilter::lastWeek:
        return QStringLiteral("calendar");
    case HistoryDateFilter::lastMonth:
        return QStringLiteral("calendar.badge.clock");
    case HistoryDateFilter::all:
        return QStringLiteral("tray.full");
    case HistoryDateFilter::favorites:
        return QStringLiteral("star");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace framelark
