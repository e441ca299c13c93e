#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// What a thumbnail needs of the export service: the clipboard and the two
// ways of writing a file. Implemented over the application's export manager;
// tests use a fake.
class ThumbnailExport
{
public:
    // The outcome of one export. `error` is the user-facing message of a
    // failure; a save that neither failed nor wrote a file was cancelled.
    struct Result {
        std::optional<QUrl> file;
        QString error;

        bool failed() const { return !error.isEmpty(); }
        static Result saved(QUrl url) { return {std::move(url), {}}; }
        static Result failure(QString message) { return {std::nullopt, std::move(message)}; }
        static Result done() { return {}; }
        bool operator==(const Result &) const = default;
    };

    virtual ~ThumbnailExport() = default;

    // Puts the picture on the clipboard as PNG.
    virtual QCoro::Task<Result> copyToClipboard(QImage image) = 0;
    // Writes the picture into the save folder under a generated name in the
    // default format.
    virtual QCoro::Task<Result> quickSave(QImage image) = 0;
    // Asks the user for a path and writes the picture there.
    virtual QCoro::Task<Result> saveAs(QImage image) = 0;
};

} // namespace framelark
