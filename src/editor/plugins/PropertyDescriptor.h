#pragma once

#include "editor/plugins/ColorPropertyDescriptor.h"
#include "editor/plugins/DropdownPropertyDescriptor.h"
#include "editor/plugins/PropertyControlKind.h"
#include "editor/plugins/SliderPropertyDescriptor.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <variant>

namespace framelark {

// One editable property of a tool: its key in a property bag, its label, how
// it is edited, the value a new bag starts with and which values it accepts.
// A plain value, copied freely.
struct PropertyDescriptor {
    std::variant<SliderPropertyDescriptor, ColorPropertyDescriptor, DropdownPropertyDescriptor> kind;

    PropertyDescriptor(SliderPropertyDescriptor slider)
        : kind(std::move(slider))
    {
    }
    PropertyDescriptor(ColorPropertyDescriptor color)
        : kind(std::move(color))
    {
    }
    PropertyDescriptor(DropdownPropertyDescriptor dropdown)
        : kind(std::move(dropdown))
    {
    }

    bool operator==(const PropertyDescriptor &) const = default;

    QString key() const;
    QString displayName() const;
    std::optional<QString> description() const;
    PropertyControlKind controlKind() const;
    // A number as a double, a colour as a Color, a choice as its id.
    QVariant defaultValue() const;
    bool validate(const QVariant &value) const;

    template<typename Kind> const Kind *as() const { return std::get_if<Kind>(&kind); }
};

} // namespace framelark
