#include "history/HistoryCleanupService.h"

#include "history/HistoryLogging.h"
#include "history/HistoryStorageService.h"
#include "settings/ExportSettings.h"

namespace framelark {

int HistoryCleanupService::cleanupExpiredItems()
{
    const qint64 days = ExportSettings::shared().historyRetentionDays();
    // Checked before the store is touched, so that keeping everything does
    // not create it.
    if (days < 1)
        return 0;
    return cleanupExpiredItems(HistoryStorageService::shared(), days);
}

int HistoryCleanupService::cleanupExpiredItems(HistoryStorageService &store, qint64 retentionDays, const QDateTime &now)
{
    if (retentionDays < 1)
        return 0;
    // Calendar days, not multiples of 24 hours: the cut-off keeps its clock
    // time across a daylight-saving change.
    const QDateTime local = now.toLocalTime();
    qint64 julianDay = 0;
    QDateTime cutoff;
    if (!qSubOverflow(local.date().toJulianDay(), retentionDays, &julianDay))
        cutoff = QDateTime(QDate::fromJulianDay(julianDay), local.time(), Qt::LocalTime);
    // Far beyond the calendar the arithmetic wraps or the date has no
    // instant; either way nothing can be that old.
    if (!cutoff.isValid() || cutoff >= now || cutoff.date() != QDate::fromJulianDay(julianDay)) {
        qCWarning(
            lcHistoryCleanup, "Retention period of %lld days is out of range; no history item expires", retentionDays);
        return 0;
    }
    QList<QUuid> expired;
    for (const HistoryItem &item : store.items()) {
        if (item.capturedAt < cutoff)
            expired.append(item.id);
    }
    // Counted by what really left the store: a read-only store refuses.
    long deleted = 0;
    for (const QUuid &id : std::as_const(expired)) {
        store.deleteItem(id);
        if (!store.item(id))
            ++deleted;
    }
    if (deleted > 0)
        qCInfo(lcHistoryCleanup, "Cleaned up %ld expired history items", deleted);
    return int(deleted);
}

} // namespace framelark
