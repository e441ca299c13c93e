#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace framelark {

class ExportSettings;
class HistoryStorageService;

// Deletes the captures that have outlived the retention period, favourites
// aside: at launch, and again whenever the period is changed.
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
};

// Applies a changed retention period once it has stayed unchanged for a
// moment, so that stepping through several values deletes only what the last
// one lets go.
class HistoryRetention : public QObject
{
    Q_OBJECT
public:
    static constexpr int settleMs = 1500;

    // `cleanup` runs the cleanup with the new period; by default the shared
    // store's.
    explicit HistoryRetention(ExportSettings &settings, std::function<void()> cleanup = {}, QObject *parent = nullptr);

    bool isPending() const { return m_settle.isActive(); }

private:
    std::function<void()> m_cleanup;
    QTimer m_settle;
};

} // namespace framelark
