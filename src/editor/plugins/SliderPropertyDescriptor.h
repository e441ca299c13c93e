#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace framelark {

// A number within a closed range. The step is what a slider moves by; values
// between steps are accepted.
struct SliderPropertyDescriptor {
    QString key;
    QString displayName;
    std::optional<QString> description;
    double min = 0;
    double max = 0;
    double step = 1;
    double typedDefaultValue = 0;

    bool operator==(const SliderPropertyDescriptor &) const = default;

    // Only a double-precision number counts: an integer is refused.
    bool validate(const QVariant &value) const;
};

} // namespace framelark
