#include "history/HistoryCleanupService.h"

#include "history/HistoryLogging.h"
#include "history/HistoryStorageService.h"
#include "settings/ExportSettings.h"

#include <QFuture>
#include <QSet>
#include <QTimer>

namespace framelark {

void HistoryCleanupService::startCleanup(QObject *context, const ExportSettings &settings, StoreAccess store)
{
    // Queued behind whatever the launch still has to do; the deletions
    // themselves leave the list in one pass and go to disk off this thread.
    QTimer::singleShot(0, context, [&settings, store = std::move(store)] { cleanupExpiredItems(settings, store); });
}

int HistoryCleanupService::cleanupExpiredItems(const ExportSettings &settings, const StoreAccess &store)
{
    const qint64 days = settings.historyRetentionDays();
    // Checked before the store is touched, so that keeping everything does
    // not create it.
    if (days < 1)
        return 0;
    return cleanupExpiredItems(store(), days);
}

int HistoryCleanupService::cleanupExpiredItems(HistoryStorageService &store, qint64 retentionDays, const QDateTime &now)
{
    if (retentionDays < 1)
        return 0;
    return deleteExpired(store, expiredItems(store, retentionDays, now));
}

QList<QUuid> HistoryCleanupService::expiredItems(
    const HistoryStorageService &store, qint64 retentionDays, const QDateTime &now)
{
    if (retentionDays < 1)
        return {};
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
        return {};
    }
    // Compared as instants: comparing each capture with a local time would
    // look the time zone up once per item.
    const qint64 cutoffMs = cutoff.toMSecsSinceEpoch();
    QList<QUuid> expired;
    for (const HistoryItem &item : store.items()) {
        if (item.capturedAt.toMSecsSinceEpoch() < cutoffMs && !item.isFavorited)
            expired.append(item.id);
    }
    return expired;
}

int HistoryCleanupService::deleteExpired(
    HistoryStorageService &store, const QList<QUuid> &ids, std::function<void(bool saved)> saved)
{
    if (ids.isEmpty() || store.isReadOnly())
        return 0;
    // Asked about earlier: what was deleted or made a favourite since stays
    // out.
    const QSet<QUuid> asked(ids.cbegin(), ids.cend());
    QList<QUuid> expired;
    for (const HistoryItem &item : store.items()) {
        if (asked.contains(item.id) && !item.isFavorited)
            expired.append(item.id);
    }
    if (expired.isEmpty())
        return 0;
    QFuture<bool> saving = store.deleteItems(expired);
    if (saved)
        saving.then(&store, std::move(saved));
    const long deleted = long(expired.size());
    qCDebug(lcHistoryCleanup, "Cleaned up %ld expired history items", deleted);
    return int(deleted);
}

} // namespace framelark
