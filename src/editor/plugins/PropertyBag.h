#pragma once

#include "core/Color.h"
#include "editor/plugins/PropertyChange.h"
#include "editor/plugins/PropertyDescriptor.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace framelark {

// The current values of one set of property descriptors. It starts from the
// descriptors' defaults and never holds a value its descriptor refuses:
// setValue() is the one validated write. Shared by reference: a tool's style
// bag is the same object in every annotation drawn with it. Main thread only.
class PropertyBag : public QObject
{
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const PropertyChange &)>;

    // A later descriptor with the key of an earlier one replaces it.
    explicit PropertyBag(const QList<PropertyDescriptor> &descriptors, QObject *parent = nullptr);

    const QMap<QString, QVariant> &values() const { return m_values; }
    const QMap<QString, PropertyDescriptor> &descriptors() const { return m_descriptors; }
    std::optional<QVariant> value(const QString &key) const;

    // Throws PropertyError::unknownProperty for a key no descriptor declares
    // and PropertyError::validationFailed for a value its descriptor refuses;
    // either way nothing changes. An accepted value is stored and every
    // change handler is called with it, in order, before this returns, also
    // when the key held that value already.
    void setValue(const QString &key, const QVariant &value);

    // A write past the descriptors: no validation, no change handlers. Only
    // for values no descriptor declares (a counter's number).
    void insertValue(const QString &key, const QVariant &value);

    // Typed reads with the caller's fallback: a value of another type counts
    // as absent. Numbers count only as doubles, choices only as texts.
    Color color(const QString &key, const Color &fallback) const;
    std::optional<double> number(const QString &key) const;
    std::optional<QString> text(const QString &key) const;

    const QList<ChangeHandler> &changeHandlers() const { return m_changeHandlers; }
    void setChangeHandlers(QList<ChangeHandler> handlers) { m_changeHandlers = std::move(handlers); }

signals:
    void valuesChanged();

private:
    void store(const QString &key, const QVariant &value);

    QMap<QString, QVariant> m_values;
    QMap<QString, PropertyDescriptor> m_descriptors;
    QList<ChangeHandler> m_changeHandlers;
};

} // namespace framelark
