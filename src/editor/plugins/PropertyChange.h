#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace framelark {

// One accepted write into a property bag.
struct PropertyChange {
    QString key;
    std::optional<QVariant> oldValue; // none when the key had no value
    QVariant newValue;

    bool operator==(const PropertyChange &) const = default;
};

} // namespace framelark
