#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ostream>

// Qt's strings as text in a failed assertion's message. Without these the
// test framework takes them for containers and prints their bytes, which
// nobody can read. They live in the global namespace, beside the Qt types,
// so the framework finds them by argument lookup; the test support library
// puts this header before every test file's first line, so no file prints
// Qt's strings another way.

namespace framelark::test::detail {

// Writes one byte of quoted text: the quote and backslash escaped, control
// bytes and (for byte arrays) bytes past ASCII as \xNN, so a stray newline or
// NUL shows where it is.
inline void printQuotedByte(unsigned char byte, bool escapeHighBytes, std::ostream *out)
{
    switch (byte) {
    case '"':
        *out << "\\\"";
        return;
    case '\\':
        *out << "\\\\";
        return;
    case '\n':
        *out << "\\n";
        return;
    case '\r':
        *out << "\\r";
        return;
    case '\t':
        *out << "\\t";
        return;
    default:
        break;
    }
    if (byte < 0x20 || byte == 0x7f || (escapeHighBytes && byte >= 0x80)) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        *out << escaped;
        return;
    }
    *out << static_cast<char>(byte);
}

} // namespace framelark::test::detail

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"';
    for (const char byte : text.toUtf8())
        framelark::test::detail::printQuotedByte(static_cast<unsigned char>(byte), false, out);
    *out << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"';
    for (const char byte : bytes)
        framelark::test::detail::printQuotedByte(static_cast<unsigned char>(byte), true, out);
    *out << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i == 0 ? " " : ", ");
        PrintTo(list.at(i), out);
    }
    *out << (list.isEmpty() ? "}" : " }");
}
