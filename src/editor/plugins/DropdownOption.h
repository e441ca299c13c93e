#pragma once

#include <QString>
#include <QVariant>

namespace framelark {

// One choice of a dropdown property. Options are the same choice when their
// ids and labels are; the value plays no part.
struct DropdownOption {
    QString id; // what a bag stores for this choice
    QString label; // what the user reads
    QVariant value;

    bool operator==(const DropdownOption &other) const { return id == other.id && label == other.label; }
};

} // namespace framelark
