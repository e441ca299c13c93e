/*
 * Builds the two kinds of editor error and the text each one shows.
 */
#include "editor/model/EditorError.h"

namespace framelark {

EditorError::EditorError(Kind kind, QUrl url, QString underlying)
    : m_kind(kind)
    , m_url(std::move(url))
    , m_underlying(std::move(underlying))
{
    // The text is kept as a std::string member, so the pointer what() returns lives as long as the
    // error.
    m_what = description().toStdString();
}

EditorError EditorError::imageLoadFailed(const QUrl &url)
{
    return EditorError(Kind::imageLoadFailed, url, {});
}

EditorError EditorError::exportFailed(const QString &underlyingDescription)
{
    return EditorError(Kind::exportFailed, {}, underlyingDescription);
}

QString EditorError::description() const
{
    switch (m_kind) {
    case Kind::imageLoadFailed:
        // Only the file's last path component is shown, not the full URL.
        return QStringLiteral("Failed to load image from ") + m_url.fileName();
    case Kind::exportFailed:
        return QStringLiteral("Export failed: ") + m_underlying;
    }
    return {};
}

} // namespace framelark
