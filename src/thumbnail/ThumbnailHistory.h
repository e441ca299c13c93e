#pragma once

#include "capture/CaptureResult.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// What a thumbnail needs of the capture history.
class ThumbnailHistory
{
public:
    struct Record {
        QUuid id;
        QString imagePath; // the picture as the history stored it
        bool operator==(const Record &) const = default;
    };

    virtual ~ThumbnailHistory() = default;

    // Records the capture; none when history is off or the record failed.
    virtual QCoro::Task<std::optional<Record>> addItem(CaptureResult capture) = 0;
    // Links the file a capture was saved to with its history item.
    virtual void updateSavedTo(const QUuid &id, const QUrl &file) = 0;
    // Makes `picture` (the capture as the editor sent it back) the recorded
    // one, thumbnail included; none when the item is gone or the picture
    // could not be written (the old one then stays).
    virtual QCoro::Task<std::optional<Record>> replaceImage(QUuid id, QImage picture) = 0;
};

} // namespace framelark
