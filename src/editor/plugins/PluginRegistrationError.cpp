/*
 * Builds the registry's error values and their texts. Each named factory sets a kind and a
 * subject, and only initializationFailed also sets an underlying text, all through the private
 * constructor. The constructor renders description() once into a std::string, so what() can hand
 * out a pointer that stays valid as long as the error lives.
 */
#include "editor/plugins/PluginRegistrationError.h"

namespace framelark {

// m_what is declared last, and members initialise in declaration order, so description() runs
// after m_kind, m_subject and m_underlying are set; declaring m_what earlier would make it read
// members not yet initialised.
PluginRegistrationError::PluginRegistrationError(Kind kind, QString subject, QString underlying)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_underlying(std::move(underlying))
    , m_what(description().toStdString())
{
}

PluginRegistrationError PluginRegistrationError::duplicateID(const QString &toolID)
{
    // The braced return reaches the private constructor from inside the class, with the underlying
    // text left empty.
    return {Kind::duplicateID, toolID};
}

PluginRegistrationError PluginRegistrationError::initializationFailed(
    const QString &toolID, const QString &underlyingDescription)
{
    return {Kind::initializationFailed, toolID, underlyingDescription};
}

PluginRegistrationError PluginRegistrationError::invalidPlugin(const QString &reason)
{
    return {Kind::invalidPlugin, reason};
}

PluginRegistrationError PluginRegistrationError::notFound(const QString &toolID)
{
    return {Kind::notFound, toolID};
}

PluginRegistrationError PluginRegistrationError::alreadyActive(const QString &toolID)
{
    return {Kind::alreadyActive, toolID};
}

PluginRegistrationError PluginRegistrationError::notActive(const QString &toolID)
{
    return {Kind::notActive, toolID};
}

QString PluginRegistrationError::description() const
{
    switch (m_kind) {
    case Kind::duplicateID:
        return QStringLiteral("Plugin with ID '%1' is already registered").arg(m_subject);
    case Kind::initializationFailed:
        // The two-argument arg() replaces %1 and %2 in one pass, so a tool id that itself contains
        // "%2" is not filled in again.
        return QStringLiteral("Failed to initialize plugin '%1': %2").arg(m_subject, m_underlying);
    case Kind::invalidPlugin:
        // Concatenated rather than formatted with arg(), so a reason such as "bad %1" reads
        // exactly "Invalid plugin configuration: bad %1".
        return QStringLiteral("Invalid plugin configuration: ") + m_subject;
    case Kind::notFound:
        return QStringLiteral("Plugin '%1' not found").arg(m_subject);
    case Kind::alreadyActive:
        return QStringLiteral("Plugin '%1' is already active").arg(m_subject);
    case Kind::notActive:
        return QStringLiteral("Plugin '%1' is not active").arg(m_subject);
    }
    // Reached only for a value outside the enumerators, giving an empty text.
    return {};
}

} // namespace framelark
