#pragma once

#include "core/Color.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace framelark {

// A colour. Any colour is accepted, whatever its alpha; allowsAlpha only says
// whether a picker should offer transparency.
struct ColorPropertyDescriptor {
    QString key;
    QString displayName;
    std::optional<QString> description;
    Color typedDefaultValue;
    bool allowsAlpha = false;

    bool operator==(const ColorPropertyDescriptor &) const = default;

    bool validate(const QVariant &value) const;
};

} // namespace framelark
