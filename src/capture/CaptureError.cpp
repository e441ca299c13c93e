/*
 * Builds CaptureError values through named factories and turns each kind into its user-facing
 * text. The private constructor stores the kind, the wrapped description and the file URL, then
 * works out the text once into m_what, so what() returns a pointer that lives as long as the error
 * itself. The three ErrorValue factories give the capture manager's plain failures, which
 * captureFailed wraps by their message alone.
 */
#include "capture/CaptureError.h"

#include <QFileInfo>

namespace framelark {

// m_what comes last and calls description(), which reads m_kind, m_underlying and m_fileURL; the
// header declares those three before m_what, so they are already set when it runs.
CaptureError::CaptureError(Kind kind, QString underlying, QUrl fileURL)
    : m_kind(kind)
    , m_underlying(std::move(underlying))
    , m_fileURL(std::move(fileURL))
    , m_what(description().toStdString())
{ }

CaptureError CaptureError::captureFailed(const QString &underlyingDescription)
{
    return CaptureError(Kind::captureFailed, underlyingDescription);
}

CaptureError CaptureError::captureFailed(const ErrorValue &underlying)
{
    return captureFailed(underlying.message);
}

// Nesting keeps the inner text whole: wrapping windowNotFound gives "Capture failed: Window not
// found".
CaptureError CaptureError::captureFailed(const CaptureError &underlying)
{
    return captureFailed(underlying.description());
}

CaptureError CaptureError::fileWriteFailed(const QString &underlyingDescription)
{
    return CaptureError(Kind::fileWriteFailed, underlyingDescription);
}

CaptureError CaptureError::fileLoadFailed(const QUrl &fileURL)
{
    return CaptureError(Kind::fileLoadFailed, {}, fileURL);
}

ErrorValue CaptureError::captureAlreadyInProgress()
{
    return {QStringLiteral("Framelark"), 1, QStringLiteral("Capture already in progress")};
}

ErrorValue CaptureError::noBitmap()
{
    return {QStringLiteral("Framelark"), 2, QStringLiteral("Failed to get CGImage")};
}

ErrorValue CaptureError::cropFailed()
{
    return {QStringLiteral("Framelark"), 3, QStringLiteral("Failed to crop image")};
}

QString CaptureError::description() const
{
    switch (m_kind) {
    case Kind::captureFailed:
        return QStringLiteral("Capture failed: ") + m_underlying;
    case Kind::fileWriteFailed:
        return QStringLiteral("Failed to save screenshot: ") + m_underlying;
    case Kind::fileLoadFailed:
        // Only the last part of the path is shown: a URL with path /shots/a.png gives "Failed to
        // load screenshot from a.png".
        return QStringLiteral("Failed to load screenshot from ") + QFileInfo(m_fileURL.path()).fileName();
    case Kind::displayNotFound:
        return QStringLiteral("Display not found");
    case Kind::windowNotFound:
        return QStringLiteral("Window not found");
    case Kind::permissionDenied:
        return QStringLiteral("Screen recording permission required");
    case Kind::cancelled:
        return QStringLiteral("Capture cancelled");
    case Kind::encodingFailed:
        return QStringLiteral("Failed to encode screenshot image");
    }
    // Reached only for a value outside the enum, which gives an empty text.
    return {};
}

} // namespace framelark
