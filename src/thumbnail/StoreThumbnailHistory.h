#pragma once

#include "thumbnail/ThumbnailHistory.h"

namespace framelark {

class HistoryStorageService;

// The thumbnail's history over the application's history store.
class StoreThumbnailHistory : public ThumbnailHistory
{
public:
    explicit StoreThumbnailHistory(HistoryStorageService &store);

    QCoro::Task<std::optional<Record>> addItem(CaptureResult capture) override;
    void updateSavedTo(const QUuid &id, const QUrl &file) override;
    QCoro::Task<std::optional<Record>> replaceImage(QUuid id, QImage picture) override;

private:
    // The stored item's record; none once it is gone.
    std::optional<Record> recordOf(const QUuid &id) const;

    HistoryStorageService &m_store;
};

} // namespace framelark
