/*
 * Builds export errors from a kind plus optional underlying text and file URL. The what() string
 * is computed once in the constructor from description(), after the members it reads have been
 * set.
 */
#include "settings/ExportError.h"

#include <QFileInfo>

namespace framelark {

ExportError::ExportError(Kind kind, QString underlying, QUrl fileURL)
    : m_kind(kind)
    , m_underlying(std::move(underlying))
    , m_fileURL(std::move(fileURL))
    , m_what(description().toStdString())
{ }

ExportError ExportError::saveFailed(const QString &underlyingDescription)
{
    return ExportError(Kind::saveFailed, underlyingDescription);
}

ExportError ExportError::fileLoadFailed(const QUrl &fileURL)
{
    return ExportError(Kind::fileLoadFailed, {}, fileURL);
}

QString ExportError::description() const
{
    switch (m_kind) {
    case Kind::saveFailed:
        return QStringLiteral("Failed to save: ") + m_underlying;
    case Kind::fileLoadFailed:
        // Only the file name of the URL's path is shown: a URL ending in /tmp/shot.png gives
        // "Failed to load screenshot from shot.png".
        return QStringLiteral("Failed to load screenshot from ") + QFileInfo(m_fileURL.path()).fileName();
    case Kind::encodingFailed:
        return QStringLiteral("Failed to encode image");
    case Kind::clipboardFailed:
        return QStringLiteral("Failed to copy to clipboard");
    case Kind::invalidPath:
        return QStringLiteral("Invalid save path");
    }
    return {};
}

} // namespace framelark
