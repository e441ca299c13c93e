/*
 * Describes a failed registry operation as a throwable value: a kind, the subject it concerns and,
 * for initialisation failures, the underlying text. Instances come only from the static factories,
 * because the constructor is private.
 */
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framelark {

// The failure of a registry operation. description() is the text users and
// log lines see.
class PluginRegistrationError : public std::exception
{
public:
    enum class Kind { duplicateID, initializationFailed, invalidPlugin, notFound, alreadyActive, notActive };

    static PluginRegistrationError duplicateID(const QString &toolID);
    // The only factory that keeps an underlying text, shown after the tool id in description().
    static PluginRegistrationError initializationFailed(const QString &toolID, const QString &underlyingDescription);
    static PluginRegistrationError invalidPlugin(const QString &reason);
    static PluginRegistrationError notFound(const QString &toolID);
    static PluginRegistrationError alreadyActive(const QString &toolID);
    static PluginRegistrationError notActive(const QString &toolID);

    Kind kind() const { return m_kind; }
    // The tool id, or the reason of invalidPlugin.
    QString subject() const { return m_subject; }
    QString description() const;
    // The text is fixed at construction; the pointer is valid only while this error exists.
    const char *what() const noexcept override { return m_what.c_str(); }

    // m_what is derived from the other three fields, so it is left out of the comparison.
    bool operator==(const PluginRegistrationError &other) const
    {
        return m_kind == other.m_kind && m_subject == other.m_subject && m_underlying == other.m_underlying;
    }

private:
    PluginRegistrationError(Kind kind, QString subject, QString underlying = {});

    Kind m_kind;
    QString m_subject;
    QString m_underlying;
    std::string m_what;
};

} // namespace framelark
