/*
 * Writes a counter's number as text in its format, with a greedy Roman-numeral routine for the
 * roman case.
 */
#include "editor/model/CounterFormat.h"

namespace framelark {

namespace {

QString romanNumeral(qint64 n)
{
    // Rows run from the largest value down, subtractive pairs included, so the loop is greedy:
    // 1994 takes M, CM, XC and IV to give "MCMXCIV".
    static const struct {
        qint64 value;
        const char *text;
    } table[] = {
        {1000, "M"},
        {900, "CM"},
        {500, "D"},
        {400, "CD"},
        {100, "C"},
        {90, "XC"},
        {50, "L"},
        {40, "XL"},
        {10, "X"},
        {9, "IX"},
        {5, "V"},
        {4, "IV"},
        {1, "I"},
    };
    QString text;
    for (const auto &row : table) {
        while (n >= row.value) {
            text += QLatin1String(row.text);
            n -= row.value;
        }
    }
    return text;
}

} // namespace

QString label(CounterFormat format, qint64 number)
{
    const QString unknown = QStringLiteral("?");
    switch (format) {
    case CounterFormat::arabic:
        return QString::number(number);
    case CounterFormat::upperLetter:
        // Letters count on from the code just before 'A' (64), so 1 gives "A" and 26 gives "Z".
        return number >= 1 && number <= 26 ? QString(QChar(char16_t(64 + number))) : unknown;
    case CounterFormat::lowerLetter:
        return number >= 1 && number <= 26 ? QString(QChar(char16_t(96 + number))) : unknown;
    case CounterFormat::roman:
        return number >= 1 && number <= 3999 ? romanNumeral(number) : unknown;
    }
    // Reached only for a value outside the enumeration's cases.
    return unknown;
}

} // namespace framelark
