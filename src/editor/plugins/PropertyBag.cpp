/*
 * Keeps a property bag's values by key, starting from each descriptor's default. setValue checks
 * the key and the value against the descriptor, takes the old value, stores the new one and then
 * runs the change handlers. insertValue stores without any check. Both writes go through store,
 * which emits valuesChanged only when the type or the value differs. The typed reads return a
 * value only when its stored type matches exactly.
 */
#include "editor/plugins/PropertyBag.h"

#include "editor/plugins/PropertyError.h"

namespace framelark {

PropertyBag::PropertyBag(const QList<PropertyDescriptor> &descriptors, QObject *parent)
    : QObject(parent)
{
    for (const PropertyDescriptor &descriptor : descriptors) {
        m_descriptors.insert(descriptor.key(), descriptor);
        // Each declared key holds a value from the start, so value() of a declared key is never
        // empty unless insertValue replaced it.
        m_values.insert(descriptor.key(), descriptor.defaultValue());
    }
}

std::optional<QVariant> PropertyBag::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

void PropertyBag::setValue(const QString &key, const QVariant &value)
{
    const auto descriptor = m_descriptors.constFind(key);
    if (descriptor == m_descriptors.cend())
        throw PropertyError::unknownProperty(key);
    if (!descriptor->validate(value))
        throw PropertyError::validationFailed(key, value);
    // The old value must be read before store() overwrites it; handlers receive both.
    const PropertyChange change {key, this->value(key), value};
    store(key, value);
    // A handler may replace the list; call the handlers that were set when
    // the write happened.
    const QList<ChangeHandler> handlers = m_changeHandlers;
    for (const ChangeHandler &handler : handlers)
        handler(change);
}

void PropertyBag::insertValue(const QString &key, const QVariant &value)
{
    store(key, value);
}

void PropertyBag::store(const QString &key, const QVariant &value)
{
    const auto present = m_values.constFind(key);
    // The types are compared first because QVariant equality can match values of different numeric
    // types. An int 2 replaced by a double 2.0 therefore still counts as a change.
    const bool changed = present == m_values.cend() || present->metaType() != value.metaType() || *present != value;
    // The value is written even when unchanged. Only the signal is skipped.
    m_values.insert(key, value);
    if (changed)
        emit valuesChanged();
}

Color PropertyBag::color(const QString &key, const Color &fallback) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || found->metaType() != QMetaType::fromType<Color>())
        return fallback;
    return found->value<Color>();
}

std::optional<double> PropertyBag::number(const QString &key) const
{
    const auto found = m_values.constFind(key);
    // An int stored through insertValue fails this check and reads as absent.
    if (found == m_values.cend() || found->typeId() != QMetaType::Double)
        return std::nullopt;
    return found->toDouble();
}

std::optional<QString> PropertyBag::text(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

} // namespace framelark
