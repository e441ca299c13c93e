#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

namespace framelark {

// Why a property bag refused a write. description() is the text users and
// log lines see.
class PropertyError : public std::exception
{
public:
    enum class Kind { unknownProperty, typeMismatch, validationFailed, readOnlyProperty };

    static PropertyError unknownProperty(const QString &key);
    static PropertyError typeMismatch(const QString &key, const QString &expected, const QString &got);
    static PropertyError validationFailed(const QString &key, const QVariant &value);
    static PropertyError readOnlyProperty(const QString &key);

    Kind kind() const { return m_kind; }
    QString key() const { return m_key; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

    bool operator==(const PropertyError &other) const
    {
        return m_kind == other.m_kind && m_key == other.m_key && m_description == other.m_description;
    }

private:
    PropertyError(Kind kind, QString key, QString description);

    Kind m_kind;
    QString m_key;
    QString m_description;
    std::string m_what;
};

// The textual form of a property value in messages: a double with at least
// one decimal ("2.0", "0.35"), a whole number as written, a text without
// quotation marks, a colour by its components.
QString describePropertyValue(const QVariant &value);

} // namespace framelark
