#include "thumbnail/ThumbnailSharing.h"

#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "thumbnail/ThumbnailFileStore.h"
#include "thumbnail/ThumbnailLogging.h"

#include <QFileInfo>
#include <QUrlQuery>

namespace framelark {

namespace {

// Long enough for any receiver to have copied or uploaded the file.
constexpr int dragFileLifetimeMs = 10 * 60 * 1000;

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

std::optional<QString> ThumbnailSharing::fileFor(const QImage &picture, const std::optional<QUrl> &saved)
{
    if (exists(saved))
        return saved->toLocalFile();
    if (picture.isNull() || !m_files) {
        m_lastError = QStringLiteral("Failed to encode image");
        return std::nullopt;
    }
    const auto written = m_files->write(picture);
    if (!written)
        m_lastError = m_files->lastError();
    return written;
}

std::optional<QString> ThumbnailSharing::fileForDrag(const QImage &picture, const std::optional<QUrl> &saved)
{
    const bool wasSaved = exists(saved);
    const auto path = fileFor(picture, saved);
    if (path && wasSaved)
        qCDebug(lcDragDrop, "Drag with existing file: %s", qUtf8Printable(QFileInfo(*path).fileName()));
    if (path && !wasSaved)
        m_files->removeLater(*path, dragFileLifetimeMs);
    return path;
}

ThumbnailSharing::Outcome ThumbnailSharing::share(
    Target target, const QImage &picture, const std::optional<QUrl> &saved)
{
    const auto path = fileFor(picture, saved);
    if (!path)
        return {m_lastError, {}};
    const QUrl url = QUrl::fromLocalFile(*path);
    const QString failed = QStringLiteral("Could not share the screenshot");
    switch (target) {
    case Target::openWithDefaultApplication:
        return m_workspace && m_workspace->openUrl(url) ? Outcome {} : Outcome {failed, {}};
    case Target::showInFileManager:
        return m_workspace && m_workspace->revealFile(*path) ? Outcome {} : Outcome {failed, {}};
    case Target::email: {
        // A mail link cannot tell whether the mail program took the file
        // (many ignore the attach parameter), so the file is also shown in
        // its folder, and the card says what was done rather than claiming
        // an attachment.
        QUrl mail(QStringLiteral("mailto:"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("attach"), *path);
        mail.setQuery(query);
        const bool drafted = m_workspace && m_workspace->openUrl(mail);
        const bool shown = m_workspace && m_workspace->revealFile(*path);
        if (drafted && shown)
            return {{}, QStringLiteral("New email opened: attach the screenshot from the folder shown")};
        if (drafted)
            return {{}, QStringLiteral("New email opened: attach %1").arg(*path)};
        if (shown)
            return {QStringLiteral("No email program opened: the screenshot is in the folder shown"), {}};
        return {failed, {}};
    }
    case Target::copyFilePath:
        return m_clipboard && m_clipboard->setText(*path) ? Outcome {} : Outcome {failed, {}};
    }
    return {failed, {}};
}

} // namespace framelark
