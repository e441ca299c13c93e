/*
 * Hands a thumbnail's picture to other programs as a file: the saved file when it still exists on
 * disk, else one the file store writes off the main thread. fileFor chooses between the two and
 * keeps the reason for a failure in m_lastError. fileForDrag adds a delayed removal of a written
 * file. share awaits the writing, then passes the path to the workspace or the clipboard and turns
 * each result into an Outcome for the card.
 */
#include "thumbnail/ThumbnailSharing.h"

#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailLogging.h"

#include <QFileInfo>
#include <QUrlQuery>

#include <qcorofuture.h>

namespace framelark {

namespace {

// Long enough for any receiver to have copied or uploaded the file.
constexpr int dragFileLifetimeMs = 10 * 60 * 1000;

// Only a local URL naming a file present right now counts; a remote URL or a file deleted since
// the save makes the caller write a new one.
bool exists(const std::optional<QUrl> &file)
{
    return file && file->isLocalFile() && QFileInfo::exists(file->toLocalFile());
}

} // namespace

ThumbnailSharing::ThumbnailSharing(ThumbnailFileStore *files, Workspace *workspace, Clipboard *clipboard)
    : m_files(files)
    , m_workspace(workspace)
    , m_clipboard(clipboard)
{ }

std::optional<ThumbnailFileStore::Pending> ThumbnailSharing::fileFor(
    const QImage &picture, const std::optional<QUrl> &saved)
{
    // The saved file is handed out as is, with a failure future that is already finished and
    // empty, so callers await it the same way as a written one.
    if (exists(saved))
        return ThumbnailFileStore::Pending {saved->toLocalFile(), QtFuture::makeReadyFuture(QString())};
    // A null picture or a missing file store leaves nothing to write, so the error is set here
    // without asking the store.
    if (picture.isNull() || !m_files) {
        m_lastError = QStringLiteral("Failed to encode image");
        return std::nullopt;
    }
    auto pending = m_files->startWriting(picture);
    // The store's reason is copied so lastError() answers for this call whichever path failed.
    if (!pending)
        m_lastError = m_files->lastError();
    return pending;
}

std::optional<ThumbnailFileStore::Pending> ThumbnailSharing::fileForDrag(
    const QImage &picture, const std::optional<QUrl> &saved)
{
    // Checked before fileFor, because fileFor does not report which of its two paths it took.
    const bool wasSaved = exists(saved);
    auto pending = fileFor(picture, saved);
    if (pending && wasSaved)
        qCDebug(lcDragDrop, "Drag with existing file: %s", qUtf8Printable(QFileInfo(pending->path).fileName()));
    // Only a file written for the drag is scheduled for removal, ten minutes after (600000 ms);
    // the user's saved file is left alone.
    if (pending && !wasSaved)
        m_files->removeLater(pending->path, dragFileLifetimeMs);
    return pending;
}

QCoro::Task<ThumbnailSharing::Outcome> ThumbnailSharing::share(
    Target target, QImage picture, std::optional<QUrl> saved)
{
    auto pending = fileFor(picture, saved);
    if (!pending)
        co_return Outcome {m_lastError, {}};
    // Written away from the main thread; a saved file goes on without a wait.
    const QString failure = co_await pending->failure;
    // An empty string means the file was written; any text is the store's reason and goes to the
    // card as the error.
    if (!failure.isEmpty())
        co_return Outcome {failure, {}};
    const QString path = pending->path;
    const QUrl url = QUrl::fromLocalFile(path);
    const QString failed = QStringLiteral("Could not share the screenshot");
    switch (target) {
    case Target::openWithDefaultApplication:
        // A missing workspace counts as a failed share, just like a refusal from it.
        co_return m_workspace && m_workspace->openUrl(url) ? Outcome {} : Outcome {failed, {}};
    case Target::showInFileManager:
        co_return m_workspace && m_workspace->revealFile(path) ? Outcome {} : Outcome {failed, {}};
    case Target::email: {
        // A mail link cannot tell whether the mail program took the file
        // (many ignore the attach parameter), so the file is also shown in
        // its folder, and the card says what was done rather than claiming
        // an attachment.
        QUrl mail(QStringLiteral("mailto:"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("attach"), path);
        mail.setQuery(query);
        const bool drafted = m_workspace && m_workspace->openUrl(mail);
        const bool shown = m_workspace && m_workspace->revealFile(path);
        // Both worked: the notice points to the folder; drafted only: the notice names the full
        // path so the user can find it; shown only: reported as an error, though the file is in
        // view.
        if (drafted && shown)
            co_return Outcome {{}, QStringLiteral("New email opened: attach the screenshot from the folder shown")};
        if (drafted)
            co_return Outcome {{}, QStringLiteral("New email opened: attach %1").arg(path)};
        if (shown)
            co_return Outcome {QStringLiteral("No email program opened: the screenshot is in the folder shown"), {}};
        co_return Outcome {failed, {}};
    }
    case Target::copyFilePath:
        co_return m_clipboard && m_clipboard->setText(path) ? Outcome {} : Outcome {failed, {}};
    }
    // Reached only if target holds a value outside the enum, since every case above returns.
    co_return Outcome {failed, {}};
}

} // namespace framelark
