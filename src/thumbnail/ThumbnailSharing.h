#pragma once

#include "thumbnail/ThumbnailFileStore.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <optional>

namespace framelark {

class Clipboard;
class Workspace;

// A thumbnail's picture handed to other programs as a file: dragged out, or
// shared with the default application, the file manager, a new email or as
// a path on the clipboard. The saved file is handed out while it exists;
// otherwise a file is written for the purpose.
class ThumbnailSharing
{
public:
    enum class Target { openWithDefaultApplication, showInFileManager, email, copyFilePath };

    // What a share did, for the card to say: an error, or a notice where
    // the share went only part of the way; both empty when it was done.
    struct Outcome {
        QString error;
        QString notice;
        bool operator==(const Outcome &) const = default;
    };

    ThumbnailSharing(ThumbnailFileStore *files, Workspace *workspace, Clipboard *clipboard);

    // A file other programs can read holding the picture, the saved one at
    // once, else one being written; none with the reason in `lastError()`
    // when none could be started.
    std::optional<ThumbnailFileStore::Pending> fileFor(const QImage &picture, const std::optional<QUrl> &saved);
    // The same for a drag; a file written for the drag is removed a while
    // after the drop.
    std::optional<ThumbnailFileStore::Pending> fileForDrag(const QImage &picture, const std::optional<QUrl> &saved);
    // Hands the file on once it is written; the sharing must outlive the
    // task.
    QCoro::Task<Outcome> share(Target target, QImage picture, std::optional<QUrl> saved);

    QString lastError() const { return m_lastError; }

private:
    ThumbnailFileStore *m_files;
    Workspace *m_workspace;
    Clipboard *m_clipboard;
    QString m_lastError;
};

} // namespace framelark
