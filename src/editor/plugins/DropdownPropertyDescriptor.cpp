/*
 * Checks dropdown values against the option ids and builds the mode dropdown the effect tool uses.
 */
#include "editor/plugins/DropdownPropertyDescriptor.h"

namespace framelark {

bool DropdownPropertyDescriptor::validate(const QVariant &value) const
{
    // Any variant type but QString is refused before the ids are compared; nothing is converted.
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    for (const DropdownOption &option : options) {
        if (option.id == text)
            return true;
    }
    return false;
}

DropdownPropertyDescriptor DropdownPropertyDescriptor::obfuscateMode(
    const QString &key, const QString &displayName, ObfuscateMode defaultMode)
{
    auto shortName = [](ObfuscateMode mode) {
        switch (mode) {
        case ObfuscateMode::blurSmooth:
            return QStringLiteral("Smooth");
        case ObfuscateMode::blurSecure:
            return QStringLiteral("Secure");
        case ObfuscateMode::pixelate:
            return QStringLiteral("Pixelate");
        case ObfuscateMode::blackout:
            return QStringLiteral("Blackout");
        }
        // Reached only for a value outside the listed cases, giving an empty label.
        return QString();
    };
    DropdownPropertyDescriptor descriptor {key, displayName, std::nullopt, {}, rawValue(defaultMode)};
    // Each option's id and value are both the mode's raw value.
    for (ObfuscateMode mode : allCases<ObfuscateMode>())
        descriptor.options.append({rawValue(mode), shortName(mode), rawValue(mode)});
    return descriptor;
}

} // namespace framelark
