#pragma once

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <functional>

class QObject;

namespace framelark {

class ExportSettings;
class HistoryStorageService;

// Deletes the captures that have outlived the retention period, favourites
// aside: at launch, and when the user shortens the period (after asking).
class HistoryCleanupService
{
public:
    HistoryCleanupService() = delete;

    // The store, asked for only when the settings' period may delete
    // anything: keeping everything does not open it.
    using StoreAccess = std::function<HistoryStorageService &()>;

    // The launch-time cleanup, for the launch sequence to call once the hot
    // keys are held: it starts once the event loop runs (unless `context`
    // went meanwhile), so the program answers its keys first, and leaves the
    // files and the index to the store's worker.
    static void startCleanup(QObject *context, const ExportSettings &settings, StoreAccess store);
    // The cleanup itself, at once, with the retention period of `settings`.
    static int cleanupExpiredItems(const ExportSettings &settings, const StoreAccess &store);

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
    // as cleanup does; gives how many. `saved`, when given, learns on the
    // store's thread whether the index that leaves them out was written.
    static int deleteExpired(
        HistoryStorageService &store, const QList<QUuid> &ids, std::function<void(bool saved)> saved = {});
};

} // namespace framelark
