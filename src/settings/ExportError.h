#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <string>

namespace framelark {

// The failure of an export: writing a file, loading one, encoding a picture
// or handing it to the clipboard. Thrown by single operations; description()
// is the user-facing text.
class ExportError : public std::exception
{
public:
    enum class Kind {
        saveFailed,
        fileLoadFailed,
        encodingFailed,
        clipboardFailed,
        invalidPath,
    };

    // Wraps the underlying failure by its user-facing description.
    static ExportError saveFailed(const QString &underlyingDescription);
    static ExportError fileLoadFailed(const QUrl &fileURL);
    static ExportError encodingFailed() { return ExportError(Kind::encodingFailed); }
    static ExportError clipboardFailed() { return ExportError(Kind::clipboardFailed); }
    static ExportError invalidPath() { return ExportError(Kind::invalidPath); }

    Kind kind() const { return m_kind; }
    QString underlyingDescription() const { return m_underlying; }
    QUrl fileURL() const { return m_fileURL; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const ExportError &other) const
    {
        return m_kind == other.m_kind && m_underlying == other.m_underlying && m_fileURL == other.m_fileURL;
    }

private:
    explicit ExportError(Kind kind, QString underlying = {}, QUrl fileURL = {});

    Kind m_kind;
    QString m_underlying;
    QUrl m_fileURL;
    std::string m_what;
};

} // namespace framelark
