#pragma once

#include <QDateTime>
#include <QList>
#include <QUuid>

namespace framelark {

class ExportSettings;
class HistoryStorageService;

// Deletes the captures that have outlived the retention period, favourites
// aside: at launch, and when the user shortens the period (after asking).
class HistoryCleanupService
{
public:
    HistoryCleanupService() = delete;

    // The launch-time cleanup, for the launch sequence to call once the hot
    // keys are held: it starts once the event loop runs, so the program
    // answers its keys first, and leaves the files and the index to the
    // store's worker. The shared store and the shared settings.
    static void startCleanup();
    // The cleanup itself, at once: the shared store and the retention period
    // of the shared settings.
    static int cleanupExpiredItems();

    // Deletes every item captured strictly before `retentionDays` calendar
    // days before `now` (same wall-clock time, in the user's time zone),
    // except favourites, which stay until the user deletes them. Fewer than
    // one day keeps everything and does not touch the store; a period so
    // long that the cut-off cannot be computed deletes nothing. The items
    // leave the list at once, in one batch; their files and the index are
    // written by the store's worker. Gives the number of items deleted (none
    // when the store is read-only).
    static int cleanupExpiredItems(
        HistoryStorageService &store, qint64 retentionDays, const QDateTime &now = QDateTime::currentDateTime());
    // The items that cleanup would delete, in list order.
    static QList<QUuid> expiredItems(
        const HistoryStorageService &store, qint64 retentionDays, const QDateTime &now = QDateTime::currentDateTime());
    // Deletes those of `ids` that are still in the store and not favourites,
    // as cleanup does; gives how many.
    static int deleteExpired(HistoryStorageService &store, const QList<QUuid> &ids);
};

} // namespace framelark
