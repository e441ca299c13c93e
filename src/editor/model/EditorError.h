#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <string>

namespace framelark {

// The failure of opening a document or exporting it. description() is the
// text users and log lines see.
class EditorError : public std::exception
{
public:
    enum class Kind { imageLoadFailed, exportFailed };

    static EditorError imageLoadFailed(const QUrl &url);
    // Wraps the underlying failure by its user-facing description.
    static EditorError exportFailed(const QString &underlyingDescription);

    Kind kind() const { return m_kind; }
    QUrl url() const { return m_url; }
    QString underlyingDescription() const { return m_underlying; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const EditorError &other) const
    {
        return m_kind == other.m_kind && m_url == other.m_url && m_underlying == other.m_underlying;
    }

private:
    EditorError(Kind kind, QUrl url, QString underlying);

    Kind m_kind;
    QUrl m_url;
    QString m_underlying;
    std::string m_what;
};

} // namespace framelark
