/*
 * Gives thumbnails the history store. Adding an item or replacing its image awaits the store, then
 * reads the item back as a Record of its id and image path. The result is none when the store
 * reports failure or the item is gone. Saved-file links pass straight through.
 */
#include "thumbnail/StoreThumbnailHistory.h"

#include "history/HistoryStorageService.h"

namespace framelark {

StoreThumbnailHistory::StoreThumbnailHistory(HistoryStorageService &store)
    : m_store(store)
{ }

QCoro::Task<std::optional<ThumbnailHistory::Record>> StoreThumbnailHistory::addItem(CaptureResult capture)
{
    // The capture is a by-value parameter, so its fields stay alive across this suspension.
    const auto id = co_await m_store.addItem(capture.image, capture.capturedAt, capture.mode, capture.rect);
    if (!id)
        co_return std::nullopt;
    co_return recordOf(*id);
}

void StoreThumbnailHistory::updateSavedTo(const QUuid &id, const QUrl &file)
{
    m_store.updateSavedTo(id, file);
}

QCoro::Task<std::optional<ThumbnailHistory::Record>> StoreThumbnailHistory::replaceImage(QUuid id, QImage picture)
{
    QCoro::Task<bool> replacing = m_store.replaceImage(id, std::move(picture));
    if (!co_await std::move(replacing))
        co_return std::nullopt;
    co_return recordOf(id);
}

std::optional<ThumbnailHistory::Record> StoreThumbnailHistory::recordOf(const QUuid &id) const
{
    // The item is read after the await, so one removed meanwhile yields none rather than a stale
    // record.
    const auto item = m_store.item(id);
    if (!item)
        return std::nullopt;
    // An item without a usable image file still links its saved files; the
    // thumbnail then shows the capture itself.
    return Record {id, m_store.imagePath(*item).value_or(QString())};
}

} // namespace framelark
