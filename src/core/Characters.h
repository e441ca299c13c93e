#pragma once

#include <QString>

namespace framelark {

// Texts counted as a reader counts them: a character is what one sees as one
// (an emoji of several code points, a letter with its combining accents).

qsizetype characterCount(const QString &text);
// The first `count` characters of the text (all of it when shorter).
QString leadingCharacters(const QString &text, qsizetype count);

} // namespace framelark
