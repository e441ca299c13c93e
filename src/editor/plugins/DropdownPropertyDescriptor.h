#pragma once

#include "editor/model/ObfuscateMode.h"
#include "editor/plugins/DropdownOption.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace framelark {

// One of a fixed list of choices, stored as the chosen option's id.
struct DropdownPropertyDescriptor {
    QString key;
    QString displayName;
    std::optional<QString> description;
    QList<DropdownOption> options;
    QString typedDefaultValue; // the id of the default option

    bool operator==(const DropdownPropertyDescriptor &) const = default;

    // A text equal to an option's id, letter case included; a label is
    // refused.
    bool validate(const QVariant &value) const;

    // The obfuscation modes in their declared order, each stored as its raw
    // value and labelled with its short name.
    static DropdownPropertyDescriptor obfuscateMode(
        const QString &key, const QString &displayName, ObfuscateMode defaultMode);
};

} // namespace framelark
