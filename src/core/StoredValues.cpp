/*
 * Reads configuration values as numbers or Booleans, accepting both typed values and text.
 */
#include "core/StoredValues.h"

#include <cmath>

namespace framelark {

bool isStoredNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

std::optional<double> storedNumber(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    if (isStoredNumber(value))
        number = value.toDouble(&ok);
    else if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    // A NaN, whether stored or parsed from text, is refused, so no caller gets one.
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

std::optional<bool> storedBoolean(const QVariant &value)
{
    // The words are checked before numbers, so "yes" gives true. Any other text falls through to
    // storedNumber, where " 0.5 " gives true and "maybe" gives none.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"yes")
            return true;
        if (text == u"false" || text == u"no")
            return false;
    }
    if (const auto number = storedNumber(value))
        return *number != 0;
    return std::nullopt;
}

} // namespace framelark
