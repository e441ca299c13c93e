/*
 * Forwards each question about a descriptor to whichever of the three descriptor kinds its variant
 * holds. The shared fields come from one generic visitor, while the control kind and the default
 * value need a branch for each kind. The slider's range and step and the dropdown's options are
 * copied into the control kind, so the control mirrors the descriptor.
 */
#include "editor/plugins/PropertyDescriptor.h"

#include "core/Overloaded.h"

namespace framelark {

QString PropertyDescriptor::key() const
{
    // Every kind has a key field, so one generic lambda serves all three.
    return std::visit([](const auto &d) { return d.key; }, kind);
}

QString PropertyDescriptor::displayName() const
{
    return std::visit([](const auto &d) { return d.displayName; }, kind);
}

std::optional<QString> PropertyDescriptor::description() const
{
    return std::visit([](const auto &d) { return d.description; }, kind);
}

PropertyControlKind PropertyDescriptor::controlKind() const
{
    return std::visit(Overloaded {
                          [](const SliderPropertyDescriptor &d) {
                              return PropertyControlKind {PropertyControlKind::Slider {d.min, d.max, d.step}};
                          },
                          [](const ColorPropertyDescriptor &) {
                              return PropertyControlKind {PropertyControlKind::Color {}};
                          },
                          [](const DropdownPropertyDescriptor &d) {
                              return PropertyControlKind {PropertyControlKind::Dropdown {d.options}};
                          },
                      },
        kind);
}

// Color is a custom type, so it must be wrapped with fromValue. The other two defaults wrap
// directly.
QVariant PropertyDescriptor::defaultValue() const
{
    return std::visit(Overloaded {
                          [](const SliderPropertyDescriptor &d) { return QVariant(d.typedDefaultValue); },
                          [](const ColorPropertyDescriptor &d) { return QVariant::fromValue(d.typedDefaultValue); },
                          [](const DropdownPropertyDescriptor &d) { return QVariant(d.typedDefaultValue); },
                      },
        kind);
}

bool PropertyDescriptor::validate(const QVariant &value) const
{
    // Each kind applies its own rule, for example the slider's double-in-range check.
    return std::visit([&value](const auto &d) { return d.validate(value); }, kind);
}

} // namespace framelark
