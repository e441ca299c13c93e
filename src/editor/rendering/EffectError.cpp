/*
 * Turns a failed effect's kind and subject into the message users and logs see, and keeps a byte
 * copy of it for what().
 */
#include "editor/rendering/EffectError.h"

namespace framelark {

// m_what calls description(), which reads m_kind and m_subject; it works only because those fields
// are declared, and so built, before m_what.
EffectError::EffectError(Kind kind, QString subject)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_what(description().toStdString())
{ }

QString EffectError::description() const
{
    switch (m_kind) {
    case Kind::missingMode:
        return m_subject + QStringLiteral(" has no mode");
    case Kind::missingIntensity:
        return m_subject + QStringLiteral(" has no intensity");
    case Kind::invalidIntensity:
        return m_subject + QStringLiteral(" has an invalid intensity");
    case Kind::invalidRectangle:
        return m_subject + QStringLiteral(" has no finite rectangle");
    case Kind::filterFailed:
        return m_subject;
    case Kind::unsupportedPicture:
        return QStringLiteral("Effects need a 32-bit picture");
    case Kind::outOfMemory:
        return QStringLiteral("Not enough memory for the effects");
    }
    // Reached only by a value outside the listed kinds, which gets an empty message.
    return {};
}

} // namespace framelark
