/*
 * Builds the errors a property bag throws, each holding a kind, the key and a message. It also
 * renders property values as text for those messages. The message is kept as a std::string too, so
 * that what() returns a pointer that stays valid as long as the error does.
 */
#include "editor/plugins/PropertyError.h"

#include "core/Color.h"

#include <QLocale>

#include <cmath>

namespace framelark {

namespace {

// The shortest text that reads back as the same double, with ".0" added to
// a whole number so that it still reads as a floating-point value.
QString describeDouble(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Examples: 0.35 gives "0.35" as it is. 2 gives "2", which then gets ".0". 1e20 gives "1e+20",
    // which contains 'e' and is left unchanged.
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString describePropertyValue(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("nil");
    // Color is a custom type outside the typeId switch, so it is matched by meta type first.
    if (value.metaType() == QMetaType::fromType<Color>()) {
        const Color c = value.value<Color>();
        return QStringLiteral("Color(red: %1, green: %2, blue: %3, alpha: %4)")
            .arg(describeDouble(c.red), describeDouble(c.green), describeDouble(c.blue), describeDouble(c.alpha));
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened to double before printing.
        return describeDouble(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    // Integers and texts end up here. A text is shown without quotation marks.
    if (value.canConvert<QString>())
        return value.toString();
    // A value with no text form is shown by its type name.
    return QString::fromLatin1(value.metaType().name());
}

PropertyError::PropertyError(Kind kind, QString key, QString description)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

PropertyError PropertyError::unknownProperty(const QString &key)
{
    return {Kind::unknownProperty, key, QStringLiteral("Unknown property: ") + key};
}

PropertyError PropertyError::typeMismatch(const QString &key, const QString &expected, const QString &got)
{
    return {Kind::typeMismatch, key,
        QStringLiteral("Type mismatch for '%1': expected %2, got %3").arg(key, expected, got)};
}

PropertyError PropertyError::validationFailed(const QString &key, const QVariant &value)
{
    return {Kind::validationFailed, key,
        QStringLiteral("Validation failed for '%1': %2").arg(key, describePropertyValue(value))};
}

PropertyError PropertyError::readOnlyProperty(const QString &key)
{
    return {Kind::readOnlyProperty, key, QStringLiteral("Property '%1' is read-only").arg(key)};
}

} // namespace framelark
