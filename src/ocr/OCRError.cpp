/*
 * Builds an OCRError and turns its kind into the user-facing sentence. Only a failed recognition
 * carries its message into that text; the other kinds ignore it.
 */
#include "ocr/OCRError.h"

namespace framelark {

// m_what is built last, after m_kind and m_message are set, because description() reads both.
OCRError::OCRError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(description().toStdString())
{ }

QString OCRError::description() const
{
    switch (m_kind) {
    case Kind::recognitionFailed:
        return QStringLiteral("Recognition failed: ") + m_message;
    case Kind::invalidImage:
        return QStringLiteral("Could not process the image");
    case Kind::recognitionInProgress:
        return QStringLiteral("Recognition already in progress");
    case Kind::noTextFound:
        return QStringLiteral("No text found in the selected region");
    }
    // Reached only for a value outside the four kinds, giving empty text.
    return {};
}

} // namespace framelark
