#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <string>

namespace framelark {

// A plain failure with a domain, a code and a message, as the capture manager
// raises them inside CaptureError::captureFailed.
struct ErrorValue {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const ErrorValue &) const = default;
};

// The failure of every capture operation. Thrown by single operations;
// description() is the user-facing text that flows log and show.
class CaptureError : public std::exception
{
public:
    enum class Kind {
        captureFailed,
        fileWriteFailed,
        fileLoadFailed,
        displayNotFound,
        windowNotFound,
        permissionDenied,
        cancelled,
        encodingFailed,
    };

    // Wraps an underlying failure by its user-facing description.
    static CaptureError captureFailed(const QString &underlyingDescription);
    static CaptureError captureFailed(const ErrorValue &underlying);
    static CaptureError captureFailed(const CaptureError &underlying);
    static CaptureError fileWriteFailed(const QString &underlyingDescription);
    static CaptureError fileLoadFailed(const QUrl &fileURL);
    static CaptureError displayNotFound() { return CaptureError(Kind::displayNotFound); }
    static CaptureError windowNotFound() { return CaptureError(Kind::windowNotFound); }
    static CaptureError permissionDenied() { return CaptureError(Kind::permissionDenied); }
    static CaptureError cancelled() { return CaptureError(Kind::cancelled); }
    static CaptureError encodingFailed() { return CaptureError(Kind::encodingFailed); }

    // The capture manager's own plain failures (domain "Framelark").
    static ErrorValue captureAlreadyInProgress();
    static ErrorValue noBitmap();
    static ErrorValue cropFailed();

    Kind kind() const { return m_kind; }
    QString underlyingDescription() const { return m_underlying; }
    QUrl fileURL() const { return m_fileURL; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const CaptureError &other) const
    {
        return m_kind == other.m_kind && m_underlying == other.m_underlying && m_fileURL == other.m_fileURL;
    }

private:
    explicit CaptureError(Kind kind, QString underlying = {}, QUrl fileURL = {});

    Kind m_kind;
    QString m_underlying;
    QUrl m_fileURL;
    std::string m_what;
};

} // namespace framelark
