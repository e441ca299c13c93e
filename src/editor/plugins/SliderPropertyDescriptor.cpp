/*
 * Accepts a slider value only when it is a double within min and max, both ends included.
 */
#include "editor/plugins/SliderPropertyDescriptor.h"

namespace framelark {

bool SliderPropertyDescriptor::validate(const QVariant &value) const
{
    if (value.typeId() != QMetaType::Double)
        return false;
    const double v = value.toDouble();
    // NaN fails both comparisons and is refused.
    return v >= min && v <= max;
}

} // namespace framelark
