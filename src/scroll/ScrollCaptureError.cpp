/*
 * Turns an error's kind into the texts the user reads. Each of the two methods switches over the
 * kind: description() uses the stored height for memory pressure and the stored message for a
 * failed capture, and recoverySuggestion() gives a fixed hint per kind.
 */
#include "scroll/ScrollCaptureError.h"

namespace framelark {

QString ScrollCaptureError::description() const
{
    switch (m_kind) {
    case Kind::memoryPressure:
        // The height fills %1; for example, 52000 gives "Stitched image too large (52000px). ...".
        return QStringLiteral("Stitched image too large (%1px). Consider capturing in sections.").arg(m_height);
    case Kind::captureFailed: {
        // The message is often a capture error's own description, which
        // says so already.
        const QString prefix = QStringLiteral("Capture failed: ");
        // "Capture failed: no permission" is returned as it is, while "no permission" becomes
        // "Capture failed: no permission". An empty message gives only the prefix.
        return m_message.startsWith(prefix) ? m_message : prefix + m_message;
    }
    case Kind::noOverlapDetected:
        return QStringLiteral("No overlap detected between frames. Try scrolling slower.");
    case Kind::registrationFailed:
        return QStringLiteral("Failed to align images. Content may lack distinctive features.");
    case Kind::cancelled:
        return QStringLiteral("Scroll capture cancelled");
    case Kind::invalidRegion:
        return QStringLiteral("Invalid capture region selected");
    }
    // Reached only when m_kind holds a value that none of the cases name.
    return {};
}

std::optional<QString> ScrollCaptureError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::memoryPressure:
        return QStringLiteral("Capture smaller sections of the content");
    case Kind::captureFailed:
        return QStringLiteral("Check screen recording permission");
    case Kind::noOverlapDetected:
        return QStringLiteral("Scroll more slowly to allow frame overlap");
    case Kind::registrationFailed:
        return QStringLiteral("Try capturing content with more visual detail");
    case Kind::cancelled:
        // The only kind without a suggestion.
        return std::nullopt;
    case Kind::invalidRegion:
        return QStringLiteral("Select a valid rectangular region");
    }
    // Reached only for a value outside the named kinds.
    return std::nullopt;
}

} // namespace framelark
