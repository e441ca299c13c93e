#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framelark {

// Why the effects of a document could not be applied. A picture whose
// effects fail is never shown or written without them: a redaction that
// cannot be drawn stops the render. description() is the text users and log
// lines see.
class EffectError : public std::exception
{
public:
    enum class Kind {
        // An obfuscation without a mode, without an intensity, with an
        // intensity that is not a positive number, or without a finite
        // rectangle; `subject` names the effect.
        missingMode,
        missingIntensity,
        invalidIntensity,
        invalidRectangle,
        // A filter could not run (its working memory could not be had);
        // `subject` is its own message.
        filterFailed,
        // The picture is not a 32-bit one the filters work on, or could not
        // be copied.
        unsupportedPicture,
        outOfMemory,
    };

    EffectError(Kind kind, QString subject = {});

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_subject;
    std::string m_what;
};

} // namespace framelark
