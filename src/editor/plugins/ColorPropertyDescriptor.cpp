/*
 * Checks colour values by their stored type alone: only a Color passes, never a colour name held
 * as text.
 */
#include "editor/plugins/ColorPropertyDescriptor.h"

namespace framelark {

bool ColorPropertyDescriptor::validate(const QVariant &value) const
{
    return value.metaType() == QMetaType::fromType<Color>();
}

} // namespace framelark
