/*
 * Declares the exception that text recognition throws. Each kind has its own static factory, and
 * the constructor is private, so errors are made only through them. what() returns text fixed at
 * construction, a UTF-8 copy of description(), so the pointer stays valid for the error's
 * lifetime.
 */
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace framelark {

// The failures of text recognition; description() is the user-facing text.
class OCRError : public std::exception
{
public:
    enum class Kind {
        recognitionFailed,
        invalidImage,
        recognitionInProgress,
        noTextFound,
    };

    // Only this factory takes a message; the others leave it empty.
    static OCRError recognitionFailed(const QString &message) { return OCRError(Kind::recognitionFailed, message); }
    static OCRError invalidImage() { return OCRError(Kind::invalidImage); }
    static OCRError recognitionInProgress() { return OCRError(Kind::recognitionInProgress); }
    static OCRError noTextFound() { return OCRError(Kind::noTextFound); }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString description() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    // m_what is left out of the comparison because it follows from kind and message.
    bool operator==(const OCRError &other) const { return m_kind == other.m_kind && m_message == other.m_message; }

private:
    explicit OCRError(Kind kind, QString message = {});

    Kind m_kind;
    QString m_message;
    // Must stay declared after m_kind and m_message, since members are initialised in declaration
    // order.
    std::string m_what;
};

} // namespace framelark
