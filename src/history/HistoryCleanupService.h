#pragma once

#include <QDateTime>

namespace framelark {

class HistoryStorageService;

// Deletes the captures that have outlived the retention period. Run once per
// launch; items that expire while the program runs stay until the next one.
class HistoryCleanupService
{
public:
    HistoryCleanupService() = delete;

    // The launch-time cleanup: the shared store and the retention period of
    // the shared settings.
    static int cleanupExpiredItems();

    // Deletes every item captured strictly before `retentionDays` calendar days
    // before `now` (same wall-clock time, in the user's time zone), favourites
    // included. Fewer than one day keeps everything and does not touch the
    // store; a period so long that the cut-off cannot be computed deletes
    // nothing. Gives the number of items deleted (none when the store is
    // read-only).
    static int cleanupExpiredItems(
        HistoryStorageService &store, qint64 retentionDays, const QDateTime &now = QDateTime::currentDateTime());
};

} // namespace framelark
