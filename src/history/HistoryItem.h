#pragma once

#include "core/With.h"
#include "history/HistoryCaptureMode.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace framelark {

// One recorded capture: the name of its image file in the store, when and how
// it was taken, and what the user did with it since.
struct HistoryItem {
    QUuid id;
    // Name of the full image inside the images folder. Read from a file it may
    // be anything; see hasPlainFilename().
    QString filename;
    // Sub-second precision in memory; whole seconds once stored.
    QDateTime capturedAt;
    HistoryCaptureMode mode = HistoryCaptureMode::region;
    double rectX = 0;
    double rectY = 0;
    double rectWidth = 0;
    double rectHeight = 0;
    QString format = QStringLiteral("png");
    qint64 fileSize = 0;
    std::optional<QString> savedTo;
    QStringList tags;
    bool isFavorited = false;

    HistoryItem withSavedTo(std::optional<QString> value) const
    {
        return with(*this, &HistoryItem::savedTo, std::move(value));
    }
    HistoryItem withFavorited(bool value) const { return with(*this, &HistoryItem::isFavorited, value); }
    HistoryItem withFileSize(qint64 value) const { return with(*this, &HistoryItem::fileSize, value); }
    HistoryItem withTags(QStringList value) const { return with(*this, &HistoryItem::tags, std::move(value)); }
    HistoryItem withCapturedAt(QDateTime value) const
    {
        return with(*this, &HistoryItem::capturedAt, std::move(value));
    }

    // The id in the form used for file names and the index: upper-case
    // 8-4-4-4-12 hexadecimal without braces.
    QString idText() const { return idText(id); }
    static QString idText(const QUuid &id);
    // The image file name of a new item with this id.
    static QString filenameFor(const QUuid &id) { return idText(id) + QStringLiteral(".png"); }
    // The thumbnail file name, always derived from the id.
    QString thumbnailFilename() const { return thumbnailFilenameFor(id); }
    static QString thumbnailFilenameFor(const QUuid &id) { return idText(id) + QStringLiteral("_thumb.jpg"); }

    // Whether `filename` is a plain file name that stays inside the images
    // folder when used as a path: not empty, no "/", no "..", no NUL.
    bool hasPlainFilename() const { return isPlainFileName(filename); }
    static bool isPlainFileName(const QString &name);

    bool operator==(const HistoryItem &) const = default;
};

} // namespace framelark
