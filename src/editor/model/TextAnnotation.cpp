/*
 * Sizes text boxes: textLayoutSize measures with a temporary TextLayout, and boundingRect takes
 * its size from that measurement or from stored fields.
 */
#include "editor/model/TextAnnotation.h"

#include "editor/model/TextLayout.h"

namespace framelark {

Size TextAnnotation::textLayoutSize(
    const QString &text, double fontSize, TextAlignment alignment, std::optional<double> maxWidth)
{
    return TextLayout(text, fontSize, alignment, maxWidth).size();
}

Rect TextAnnotation::boundingRect() const
{
    const double p = style.padding;
    double width = 0;
    double height = 0;
    if (userWidth) {
        // Wraps at the user width less the padding on both sides; width 200 with padding 8 wraps
        // at 184. Only the measured height is used.
        const Size measured = textLayoutSize(text, style.fontSize, style.alignment, *userWidth - 2 * p);
        width = *userWidth;
        height = userHeight.value_or(measured.height + 2 * p);
    } else if (size) {
        width = size->width;
        height = userHeight.value_or(size->height);
    } else {
        const Size measured = textLayoutSize(text, style.fontSize, style.alignment, std::nullopt);
        width = measured.width + 2 * p;
        height = userHeight.value_or(measured.height + 2 * p);
    }
    return {position.x, position.y, width, height};
}

} // namespace framelark
